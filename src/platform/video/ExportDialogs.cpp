#include "platform/video/ExportDialogs.h"

#include <thread>

bool ScriptedExportDialogs::askSettings(WindowHandle, const std::vector<std::string>&, double,
                                        ExportChoice& shown) {
    ++settingsShown;
    proposed = shown;
    if (edit) shown = choice;
    return answer;
}

void ScriptedExportDialogs::runWithProgress(WindowHandle, const Work& work,
                                            const std::function<void()>& cancel) {
    // On a thread of its own, as in the player; the scripted cancel comes from the
    // export thread itself at the frame asked for.
    std::thread worker([&] {
        work([&](int64_t done, int64_t, double) {
            lastDone = done;
            if (cancelAfter > 0 && done == cancelAfter) cancel();
        });
    });
    worker.join();
}
