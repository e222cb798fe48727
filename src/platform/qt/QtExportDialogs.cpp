/*
 * Shows the two windows of a video export: a form that edits an ExportChoice, and a progress
 * window over work that runs on a thread of its own. The worker's report callback touches no
 * widget; it leaves its numbers under a mutex, and a timer on the calling thread reads them ten
 * times a second.
 */
#include "platform/qt/QtExportDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

struct SizeChoice {
    int width, height;
};
constexpr SizeChoice kSizes[] = {{640, 360}, {854, 480}, {1280, 720}, {1920, 1080}};

} // namespace

// Fills the form from choice, blocks until it is closed, then copies the fields back. That copy
// happens after Cancel too, so the caller must go by the returned value and not by a changed
// choice.
bool QtExportDialogs::askSettings(WindowHandle, const std::vector<std::string>& displayNames,
                                  double songEnd, ExportChoice& choice) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle("Export video");
    auto* form = new QFormLayout(&dialog);

    auto* display = new QComboBox;
    for (const std::string& name : displayNames)
        display->addItem(QString::fromStdString(name));
    display->setCurrentIndex(choice.displayType);
    form->addRow("Display type:", display);

    auto* size = new QComboBox;
    for (const SizeChoice& s : kSizes)
        size->addItem(QString("%1 x %2").arg(s.width).arg(s.height));
    // Entry 2, 1280 x 720, stands unless choice matches a listed size exactly; 800 x 600, for one,
    // falls back to it.
    size->setCurrentIndex(2);
    for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i)
        if (kSizes[i].width == choice.width && kSizes[i].height == choice.height)
            size->setCurrentIndex(i);
    form->addRow("Size:", size);

    auto* fps = new QSpinBox;
    fps->setRange(1, 240);
    fps->setValue(choice.framesPerSecond);
    fps->setSuffix(" frames a second");
    form->addRow("Frame rate:", fps);

    auto seconds = [songEnd](double value) {
        auto* box = new QDoubleSpinBox;
        box->setRange(0.0, songEnd);
        box->setDecimals(2);
        box->setSuffix(" s");
        box->setValue(std::min(value, songEnd));
        return box;
    };
    auto* from = seconds(choice.from);
    auto* to = seconds(choice.to);
    auto* range = new QHBoxLayout;
    range->addWidget(from);
    range->addWidget(to);
    form->addRow("From, to:", range);

    auto* path = new QLineEdit(QString::fromLocal8Bit(choice.path));
    auto* browse = new QPushButton("Browse...");
    auto* file = new QHBoxLayout;
    file->addWidget(path);
    file->addWidget(browse);
    form->addRow("File name:", file);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        QFileDialog files(&dialog, "Export video", path->text(), "MP4 video (*.mp4)");
        files.setOption(QFileDialog::DontUseNativeDialog, true);
        files.setAcceptMode(QFileDialog::AcceptSave);
        // Completes a name chosen in this dialog, so "song" becomes "song.mp4"; a name typed
        // straight into the form's field is taken as it stands.
        files.setDefaultSuffix("mp4");
        files.selectFile(path->text());
        if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty())
            path->setText(files.selectedFiles().first());
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Export");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    choice.displayType = display->currentIndex();
    choice.width = kSizes[size->currentIndex()].width;
    choice.height = kSizes[size->currentIndex()].height;
    choice.framesPerSecond = fps->value();
    choice.from = from->value();
    // The end of the box is the end of the song, to the last event.
    choice.to = to->value() >= songEnd ? songEnd : to->value();
    choice.path = path->text().toLocal8Bit().toStdString();
    return accepted;
}

// Returns only once the worker thread has ended, since that thread uses work and the locals here
// by reference.
void QtExportDialogs::runWithProgress(WindowHandle, const Work& work,
                                      const std::function<void()>& cancel) {
    QProgressDialog progress("Exporting video...", "Cancel", 0, 1000, QApplication::activeWindow());
    progress.setWindowTitle("Export video");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Reaching 1000 must not close or reset the window, as the work may go on after its last
    // report; the finished flag closes it.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    // The export thread leaves its latest report here; a timer on the UI thread shows it.
    std::mutex mutex;
    int64_t done = 0, total = 0;
    double left = 0.0;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work([&](int64_t d, int64_t t, double s) {
            // The three numbers change together, so the timer cannot show the count of one report
            // with the time of another.
            std::lock_guard lock(mutex);
            done = d;
            total = t;
            left = s;
        });
        finished = true;
    });

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &progress, [&] {
        if (finished) {
            progress.done(0);
            return;
        }
        std::lock_guard lock(mutex);
        // total is 0 until the first report, which would divide by zero below; after a cancel,
        // later reports no longer change the bar or the text.
        if (total > 0 && !progress.wasCanceled()) {
            // Multiplied before dividing, to keep the fraction in whole numbers: 450 of 1800
            // frames gives 250 of 1000.
            progress.setValue(static_cast<int>(1000 * done / total));
            progress.setLabelText(QString("Exporting video: %1 of %2 frames, about %3 s left")
                                      .arg(done)
                                      .arg(total)
                                      .arg(std::ceil(left)));
        }
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        cancel();
        // Stays up until the export thread has cleaned up.
        progress.show();
        progress.setLabelText("Cancelling...");
    });
    timer.start(100);
    // Work that is already done needs no waiting; work that ends just after this test is noticed
    // at the next timer tick, about 100 ms later at most.
    if (!finished) progress.exec();
    timer.stop();
    worker.join();
}
