// The editor's logic tests run on Qt's offscreen platform: no display.
#include "editor/renderer/renderer.h"
#include "tests/support/test_exit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    TESTEXIT_GuardGoogleTest(argv[0]);
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    return TESTEXIT_Finished(RUN_ALL_TESTS());
}
