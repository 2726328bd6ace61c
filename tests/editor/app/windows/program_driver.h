// The real QuarnEd (or another of our Qt programs) run as a child process on the test's X server and used
// from outside as a person would: its windows found by their titles, the
// keyboard focus given to one, keys pressed, the close box clicked, the
// window's pixels read, a signal sent, the exit status taken.
#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

class CEditorProcess {
public:
    CEditorProcess();
    ~CEditorProcess(); // a program still running is killed
    CEditorProcess(const CEditorProcess&) = delete;
    CEditorProcess& operator=(const CEditorProcess&) = delete;

    // Starts build/editor/QuarnEd with APPDATA set to the folder; its
    // standard output and error go to the log file.
    bool Start(const std::filesystem::path& appdata, const std::filesystem::path& log,
               const std::vector<std::string>& arguments = {});
    // Starts another program of ours the same way, in the working folder,
    // with the test's own environment.
    bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workingFolder,
                      const std::filesystem::path& log);
    // A viewable top-level window of the program whose title starts with the
    // text, once there is one (0 when none comes within the cap).
    unsigned long WaitForWindow(const std::string& titleStart, int capMilliseconds = 60000);
    std::string Title(unsigned long window);
    // The program's viewable top-level windows whose titles start with the
    // text, the topmost first.
    std::vector<unsigned long> Windows(const std::string& titleStart);
    // A menu of the program on the screen (a viewable window that no window
    // manager would frame), once there is one (0 when none comes within the
    // cap).
    unsigned long WaitForMenu(int capMilliseconds = 60000);
    // As a click on the window would: it gets the keyboard focus.
    void Focus(unsigned long window);
    // A key (an X keysym, e.g. 'n' or XK_Return) pressed and released with
    // the modifier mask held (ShiftMask, ControlMask, Mod1Mask for Alt).
    void Key(unsigned long window, unsigned long keysym, unsigned modifiers = 0);
    // The text typed key by key (ASCII; Shift where the character needs it).
    void Type(unsigned long window, const std::string& text);
    // The window's close box, as a window manager reports it.
    void Close(unsigned long window);
    QImage Picture(unsigned long window);
    // The whole screen, menus and all.
    QImage Screen();
    // Waits until the picture of a window with that title satisfies the
    // test (within the cap): that window, or 0. The windows are looked up
    // anew each time: Qt makes a new one when an OpenGL pane first joins a
    // window, and the old one may still be on the screen for a moment, or
    // go between one look and the next. The picture judged is the one kept
    // (the last one taken when none passed): a second picture of the window
    // found could meet it gone.
    unsigned long WaitForPicture(const std::string& titleStart, const std::function<bool(const QImage&)>& test,
                                 QImage* picture = nullptr, int capMilliseconds = 60000);
    void Signal(int signal);
    // Waits for the program to end: its wait status, or -1 when it is still
    // running at the cap.
    int WaitForExit(int capMilliseconds = 60000);
    pid_t Pid() const { return m_pid; }

private:
    bool Spawn(const std::filesystem::path& program, const std::filesystem::path& workingFolder,
               const std::filesystem::path& log, const std::vector<std::string>& arguments, char* const* envp);

    void* m_display = nullptr;
    pid_t m_pid = -1;
};
