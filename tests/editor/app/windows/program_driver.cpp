/*
 * Runs a program as a child on the X server and drives it from outside. Start and StartProgram
 * spawn it with its output sent to a log file. Its top-level windows are found by matching their
 * _NET_WM_PID property to the child's pid and their title to a prefix. It is then sent focus,
 * synthetic key events and a WM_DELETE_WINDOW message, and its pixels are read back through
 * XGetImage. The waiting methods share PollUntil and query the window tree afresh on each round.
 * The display opened in the constructor serves every call; when it fails to open, Start and
 * StartProgram return false.
 */
#include "tests/editor/app/windows/program_driver.h"

#include <QImage>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Xlib last: its macros (None, Status, Bool) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "tests/editor/app/windows/window_title.h"

// The test's own environment, copied by Start and handed unchanged to StartProgram's child.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The class holds the display as void*; this turns it back into the Xlib type.
Display* Xd(void* display)
{
    return static_cast<Display*>(display);
}

// Polls the condition every 10 ms until it holds or the cap is reached. The
// cap is of real time: a look that takes long itself (a window's picture
// read through the X server) does not stretch it.
bool PollUntil(const std::function<bool()>& condition, int capMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(capMilliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        usleep(10000);
    }
    // One last look after the deadline lets a condition that came true during the final sleep
    // count, and lets a cap of 0 still check once, as the destructor's WaitForExit(0) needs.
    return condition();
}

bool WindowPid(Display* display, Window window, pid_t& pid)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one item of type CARDINAL; data stays null when the window has no such property.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
            Success ||
        !data)
        return false;
    const bool found = items == 1 && format == 32;
    if (found)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return found;
}

} // namespace

CEditorProcess::CEditorProcess()
{
    m_display = XOpenDisplay(nullptr);
}

CEditorProcess::~CEditorProcess()
{
    // WaitForExit(0) reaps a child that has already ended. Only one still running is killed, and
    // then reaped so no zombie is left.
    if (m_pid > 0 && WaitForExit(0) == -1) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_display)
        XCloseDisplay(Xd(m_display));
}

bool CEditorProcess::Start(const fs::path& appdata, const fs::path& log, const std::vector<std::string>& arguments)
{
    if (!m_display)
        return false;
    std::vector<std::string> environment;
    // Inherited APPDATA and QT_QPA_PLATFORM are dropped, so APPDATA is only the given folder and
    // Qt uses its default platform; 8 and 16 are the prefixes' lengths.
    for (char** entry = environ; *entry; ++entry)
        if (strncmp(*entry, "APPDATA=", 8) != 0 && strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*entry);
    environment.push_back("APPDATA=" + appdata.string());
    std::vector<char*> envp;
    // envp points into the strings of environment, which outlives the Spawn call in this scope.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    return Spawn(std::string(QUARN_BUILD_DIR) + "/editor/QuarnEd", fs::path(), log, arguments, envp.data());
}

bool CEditorProcess::StartProgram(const fs::path& program, const fs::path& workingFolder, const fs::path& log)
{
    return m_display && Spawn(program, workingFolder, log, {}, environ);
}

bool CEditorProcess::Spawn(const fs::path& program, const fs::path& workingFolder, const fs::path& log,
                           const std::vector<std::string>& arguments, char* const* envp)
{
    std::string path = program.string();
    // Copied because argv needs non-const char* into strings that live until posix_spawn returns.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // The child's fd 1 is opened on the log, truncating it, and fd 2 is then made a copy of fd 1,
    // so both streams share one file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns an error number rather than setting errno; on failure m_pid is reset so
    // no pid is waited on or killed.
    const int failed = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        m_pid = -1;
    return !failed;
}

std::string CEditorProcess::Title(unsigned long window)
{
    return XWINDOW_Title(Xd(m_display), window);
}

std::vector<unsigned long> CEditorProcess::Windows(const std::string& titleStart)
{
    Display* display = Xd(m_display);
    std::vector<unsigned long> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    // The tree lists the screen's windows from the bottom of the stack up.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        pid_t pid = 0;
        // The cheap map-state check comes before the property and title round trips.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            WindowPid(display, children[i], pid) && pid == m_pid && Title(children[i]).rfind(titleStart, 0) == 0)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long CEditorProcess::WaitForWindow(const std::string& titleStart, int capMilliseconds)
{
    unsigned long found = 0;
    PollUntil(
        [&] {
            const std::vector<unsigned long> windows = Windows(titleStart);
            found = windows.empty() ? 0 : windows.front();
            return found != 0;
        },
        capMilliseconds);
    return found;
}

unsigned long CEditorProcess::WaitForMenu(int capMilliseconds)
{
    Display* display = Xd(m_display);
    Window found = 0;
    PollUntil(
        [&] {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
                return false;
            // Override-redirect windows, such as popup menus, are the ones a window manager leaves
            // unframed; the first match in the tree's order is taken, and found ends both the loop
            // and the poll.
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                pid_t pid = 0;
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                    attributes.override_redirect && WindowPid(display, children[i], pid) && pid == m_pid)
                    found = children[i];
            }
            if (children)
                XFree(children);
            return found != 0;
        },
        capMilliseconds);
    return found;
}

void CEditorProcess::Focus(unsigned long window)
{
    // XSync makes the focus change take effect before any key events sent after it.
    XSetInputFocus(Xd(m_display), window, RevertToParent, CurrentTime);
    XSync(Xd(m_display), False);
}

void CEditorProcess::Key(unsigned long window, unsigned long keysym, unsigned modifiers)
{
    Display* display = Xd(m_display);
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = 0;
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = modifiers;
    event.keycode = XKeysymToKeycode(display, KeySym(keysym));
    event.type = KeyPress;
    // The same event is sent twice, first as a press and then as a release, with only the type
    // changed.
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
}

void CEditorProcess::Type(unsigned long window, const std::string& text)
{
    Display* display = Xd(m_display);
    for (unsigned char c : text) {
        // Printable ASCII characters are their own keysyms; one that is not
        // the key's first symbol needs Shift.
        const KeySym keysym = c;
        const KeyCode code = XKeysymToKeycode(display, keysym);
        // For example, '!' maps to the key whose first symbol is '1', so Shift is held. A
        // character with no key gives code 0 and is sent without Shift.
        const bool shifted = code && XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
        Key(window, keysym, shifted ? ShiftMask : 0);
    }
}

void CEditorProcess::Close(unsigned long window)
{
    Display* display = Xd(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the format-32 WM_PROTOCOLS message a window manager sends when the close box is
    // clicked: the WM_DELETE_WINDOW atom and a timestamp.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

QImage CEditorProcess::Picture(unsigned long window)
{
    Display* display = Xd(m_display);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return QImage();
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return QImage();
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            picture.setPixel(x, y, uint32_t(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return picture;
}

QImage CEditorProcess::Screen()
{
    return Picture(DefaultRootWindow(Xd(m_display)));
}

unsigned long CEditorProcess::WaitForPicture(const std::string& titleStart,
                                             const std::function<bool(const QImage&)>& test, QImage* picture,
                                             int capMilliseconds)
{
    unsigned long shown = 0;
    PollUntil(
        [&] {
            for (unsigned long window : Windows(titleStart)) {
                QImage taken = Picture(window);
                // A window that went between the look and the picture gives
                // none; the last real one is kept.
                if (picture && !taken.isNull())
                    *picture = taken;
                // test is called even on a null picture, so it must accept one.
                if (test(taken)) {
                    shown = window;
                    return true;
                }
            }
            return false;
        },
        capMilliseconds);
    return shown;
}

void CEditorProcess::Signal(int signal)
{
    if (m_pid > 0)
        kill(m_pid, signal);
}

int CEditorProcess::WaitForExit(int capMilliseconds)
{
    if (m_pid <= 0)
        return -1;
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the child runs and returns its pid, with status filled
    // in, once it has ended.
    if (!PollUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, capMilliseconds))
        return -1;
    // Reset so that Signal and the destructor leave alone a reaped pid the system may reuse.
    m_pid = -1;
    return status;
}
