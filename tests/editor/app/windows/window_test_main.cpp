// The editor's window tests: the whole program's windows on an X server
// (xvfb-run), with OpenGL panes.
#include "editor/app/app_main.h"
#include "editor/renderer/renderer.h"
#include "tests/support/test_exit.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TESTEXIT_GuardGoogleTest(argv[0]);
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    EDITOR_Shutdown();
    return TESTEXIT_Finished(result);
}
