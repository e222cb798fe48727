// The main window's "Save changes?" question and its file dialog.

#include "ui/MainWindow.h"

#include "core/Log.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "ui/FileStateManager.h"

bool MainWindow::checkBeforeClose() {
    // Saving or dropping the song must not happen under the stream player or a recording.
    transport_.stop();
    std::intptr_t ret =
        platform_.dialogBox(IDD_SAVE_CHANGES, hwnd, platform_.buttonDialogProc(), 0);
    switch (ret) {
    case IDOK:
        if (fileStateManager_.canSave()) {
            // A failed save keeps the song: it may be the only copy of the changes.
            if (!fileStateManager_.saveFile()) return false;
            kivData_.clear();
            return true;
        }
        return fileStateManager_.saveFileAs();
    case IDC_DISCARD:
        kivData_.clear();
        return true;
    case IDCANCEL:
        return false;
    default:
        dprintf("ERROR: MainWindow::checkBeforeClose ret=%d ???", static_cast<int>(ret));
        return false;
    }
}

std::optional<std::string> MainWindow::getFileName(bool mustExist, const FileFilter& filter,
                                                   const char* dialogTitle,
                                                   const std::string& initialName,
                                                   const std::vector<FileFilter>& moreFilters) {
    FileDialogRequest request;
    request.owner = hwnd;
    request.save = !mustExist;
    request.mustExist = mustExist;
    request.filterDescription = filter.description;
    request.patterns = filter.patterns;
    for (const FileFilter& more : moreFilters)
        request.moreFilters.emplace_back(more.description, more.patterns);
    request.title = dialogTitle;
    request.initialName = initialName;
    std::string path;
    if (!platform_.getFileName(request, path) || path.empty()) return std::nullopt;
    return path;
}
