// The whole program as a person ends it: started as a child process on the
// X server, given a new map (so its renderer and OpenGL context exist), then
// ended by File > Exit, by the window's close box or by SIGTERM. Each way
// ends with status 0 and the settings file written.
#include "core/config_file.h"
#include "tests/editor/app/windows/program_driver.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <csignal>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The 2D views of a map are black under their grid, below the light menu
// bar, and the 3D view at the top left is the dark grey its OpenGL pane
// clears to; before a map is made the client area is grey (and a window not
// yet drawn is black throughout). The OpenGL pane comes with a window of its
// own that Qt puts in place of the first: only that one shows both.
bool ShowsTheViews(const QImage& picture)
{
    if (picture.isNull() || qGray(picture.pixel(picture.width() - 8, 4)) < 160)
        return false;
    int dark = 0, grey = 0, samples = 0;
    for (int y = picture.height() / 2; y < picture.height() * 7 / 8; y += 7)
        for (int x = picture.width() / 2; x < picture.width() * 7 / 8; x += 7, ++samples) {
            dark += qGray(picture.pixel(x, y)) < 24;
            const int g = qGray(picture.pixel(x - picture.width() / 2 + 8, y - picture.height() / 2 + 60));
            grey += g >= 40 && g <= 100;
        }
    return samples > 0 && dark * 2 > samples && grey * 2 > samples;
}

enum class Ending { FileExit, CloseBox, Terminate };

struct ExitCase {
    Ending ending;
    const char* name;
};

class QuarnEdExit : public testing::TestWithParam<ExitCase> {};

TEST_P(QuarnEdExit, EndsWithStatusZeroAndWritesItsSettings)
{
    TempFolder folder;
    char user[260];
    CONFIGFILE_GetUserName(user);
    const fs::path settings = folder.Path() / "appdata" / "QuarnEd" / (std::string("QuarnEd-") + user + ".ini");
    const std::string before =
        std::string("[Settings]\r\nTipOfTheDay=false\r\nInstallationPath=") + QUARN_BUILD_DIR + "\r\n";
    folder.Write("appdata/QuarnEd/QuarnEd-" + std::string(user) + ".ini", before);

    CEditorProcess editor;
    const fs::path log = folder.Path() / "QuarnEd.log";
    ASSERT_TRUE(editor.Start(folder.Path() / "appdata", log));
    unsigned long main = editor.WaitForWindow("QuarnEd - Untitled");
    ASSERT_NE(main, 0u) << TEST_ReadFile(log);
    // Ctrl+N makes a new map: the views and the renderer come up.
    editor.Focus(main);
    editor.Key(main, XK_n, ControlMask);
    // The window that shows the views is the one to end: the one it replaced
    // may still be going. Its picture is the one that showed the views, taken
    // of the window shown at that moment.
    QImage shown;
    main = editor.WaitForPicture("QuarnEd - Untitled", ShowsTheViews, &shown);
    const std::string picture = std::string(QUARN_BUILD_DIR) + "/tests/quarned-program-" + GetParam().name + ".png";
    EXPECT_TRUE(shown.save(QString::fromStdString(picture)));
    ASSERT_NE(main, 0u) << "no window shows the views (the last picture: " << picture << ")\n" << TEST_ReadFile(log);

    switch (GetParam().ending) {
    case Ending::FileExit: {
        // Alt+F opens the File menu; E&xit is pressed once it is up. A busy
        // machine shows it late, and a press that came while the window was
        // still taking the keyboard, or went to a window Qt was replacing,
        // goes unseen: pressed again on the top window, as a person does
        // when nothing opened.
        unsigned long menu = 0;
        for (int attempt = 0; attempt < 4 && !menu; ++attempt) {
            const std::vector<unsigned long> windows = editor.Windows("QuarnEd - Untitled");
            if (!windows.empty())
                main = windows.front();
            editor.Focus(main);
            editor.Key(main, XK_f, Mod1Mask);
            menu = editor.WaitForMenu(15000);
        }
        if (!menu)
            editor.Screen().save(QString::fromStdString(picture));
        ASSERT_NE(menu, 0u) << "Alt+F does not open the File menu (the screen: " << picture << ")\n"
                            << TEST_ReadFile(log);
        editor.Key(main, XK_x);
        break;
    }
    case Ending::CloseBox:
        editor.Close(main);
        break;
    case Ending::Terminate:
        editor.Signal(SIGTERM);
        break;
    }
    const int status = editor.WaitForExit();
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << TEST_ReadFile(log);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // The file was written again at the end, with the settings it held.
    const std::string after = TEST_ReadFile(settings);
    EXPECT_EQ(after.rfind("// Quarn configuration file", 0), 0u) << after;
    EXPECT_NE(after.find("TipOfTheDay=false"), std::string::npos) << after;
    EXPECT_NE(after.find(std::string("InstallationPath=") + QUARN_BUILD_DIR), std::string::npos) << after;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, QuarnEdExit,
                         testing::Values(ExitCase{Ending::FileExit, "FileExit"}, ExitCase{Ending::CloseBox, "CloseBox"},
                                         ExitCase{Ending::Terminate, "SIGTERM"}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

} // namespace
