// The whole editor started once in a test program: a user folder of its own
// under a temporary folder, the build's data archives as the installation,
// no tip of the day, and answers scripted in place of the user.
#pragma once

#include "core/config_file.h"
#include "core/file.h"
#include "editor/app/app_main.h"
#include "editor/app/main_window.h"
#include "editor/app/ui_seam.h"
#include "tests/editor/app/modal.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

class EditorSession {
public:
    // Starts the editor (once per program) with the build as its
    // installation.
    static EditorSession& Get()
    {
        static EditorSession session;
        return session;
    }

    CMainWindow* Main() const { return WINMAIN_GetMainWindowObject(); }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    TempFolder& Temp() { return m_folder; }

    // Runs the editor's event loop until the condition holds (or a timeout).
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000)
    {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (condition())
                return true;
            QTest::qWait(10);
        }
        return condition();
    }

    // Writes an installation of the game whose "Quarn" program records its
    // arguments into the file "arguments.txt" beside it.
    std::filesystem::path StubGame()
    {
        const std::filesystem::path game = m_folder.Path() / "stubgame";
        std::filesystem::create_directories(game);
        const std::filesystem::path program = game / "Quarn";
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments.txt\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return game;
    }

private:
    EditorSession()
    {
        setenv("APPDATA", (m_folder.Path() / "appdata").c_str(), 1);
        char user[260];
        CONFIGFILE_GetUserName(user);
        m_folder.Write(std::string("appdata/QuarnEd/QuarnEd-") + user + ".ini",
                       std::string("[Settings]\r\nTipOfTheDay=false\r\nInstallationPath=") + QUARN_BUILD_DIR + "\r\n");
        static std::string program = std::string(QUARN_BUILD_DIR) + "/editor/QuarnEd";
        static char* argv[] = {program.data(), nullptr};
        Start(argv);
    }
    static void Start(char** argv)
    {
        EDITOR_Start(1, argv, false);
        QTest::qWait(50);
    }

    TempFolder m_folder;
};
