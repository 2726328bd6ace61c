// QuarnEd, the level editor.
#include "editor/app/app_main.h"
#include "editor/renderer/renderer.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Without a display Qt could not start at all: the editor then runs on
    // Qt's offscreen platform, and its messages go to standard error.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((!display || !display[0]) && (!wayland || !wayland[0]) && !getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fprintf(stderr, "QuarnEd: no display; running without windows\n");
    }
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    return EDITOR_Run(argc, argv);
}
