#pragma once

#include "platform/qt/QtPlatform.h"

// Starts the real Qt platform for a test, under the test program's name.
inline bool startQtPlatform(QtPlatform& qt) {
    static int argc = 1;
    static char name[] = "orvanel-tests";
    static char* argv[] = {name, nullptr};
    return qt.init(argc, argv);
}

// Registers the class, creates the window and shows it; null when the creation is
// refused.
inline WindowHandle showTestWindow(QtPlatform& qt, const WindowClass& windowClass,
                                   const WindowCreation& creation) {
    qt.registerClass(windowClass);
    WindowHandle window = qt.createWindow(creation);
    if (window) qt.showWindow(window, SW_SHOW);
    return window;
}
