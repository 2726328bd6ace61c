/*
 * Asks Qt's X11 native interface whether the display the editor runs on has no window manager.
 */
#include "editor/app/window_manager.h"

#include "x11/window_properties.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

bool WINMAIN_WithoutWindowManager()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->display() && !X11_WindowManagerRuns(x11->display());
}
