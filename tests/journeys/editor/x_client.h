// A second client of the test's X server: it moves the pointer, presses keys
// and buttons through the XTest extension (so they reach the programs as a
// person's hands do), asks where the pointer is and what the cursor looks
// like, and tries to take the pointer and keyboard for itself, as another
// program would. Its own header, because Xlib's macros clash with Qt's names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CXClient {
public:
    CXClient();
    ~CXClient();
    CXClient(const CXClient&) = delete;
    CXClient& operator=(const CXClient&) = delete;

    // False when there is no X server or it lacks XTest or XFixes.
    bool Usable() const { return m_display && m_xtest && m_xfixes; }

    // The pointer, in screen coordinates.
    void MoveTo(int x, int y);
    void MoveBy(int dx, int dy);
    void Where(int& x, int& y);
    // A mouse button (1 left, 3 right) or key (an X keysym) going down or up.
    void Button(unsigned button, bool down);
    void Key(unsigned long keysym, bool down);
    void Tap(unsigned long keysym);
    // UTF-8 text typed key by key: printable ASCII on the keyboard's own
    // keys, with Shift held for the characters that need it on its map;
    // every other character ("ä", "€") on a spare key that the keyboard's
    // map gives it, as a keyboard of that language has it.
    void Type(const std::string& text);

    // What XGrabPointer / XGrabKeyboard answer this client now, by name
    // ("GrabSuccess", "AlreadyGrabbed", ...). A grab that succeeds is let go
    // of at once.
    std::string GrabPointer();
    std::string GrabKeyboard();
    // Whether the cursor shown now has no visible pixel.
    bool CursorBlank();

    // Whether the X server shows the top-level window (an X window id)
    // mapped, with its inside at that place and of that size on the screen.
    bool Shows(unsigned long window, int x, int y, int width, int height);
    // Where the X server shows the window's inside on the screen, and its
    // size; false when the window is not mapped.
    bool Place(unsigned long window, int& x, int& y, int& width, int& height);
    // Where the X server shows the top-level window (an X window id): its
    // outside, border and a window manager's frame included, in screen
    // coordinates; false when it is not shown.
    bool Frame(unsigned long window, int& x, int& y, int& width, int& height);
    // The mapped top-level window with that title, or 0.
    unsigned long TopLevelTitled(const std::string& title);
    // The program's mapped window with that title, also where a window
    // manager has put it inside a frame of its own; or 0.
    unsigned long WindowTitled(const std::string& title);
    // The window's inside resized by this client, as a person's tools do
    // (xdotool windowsize): where a window manager runs, it carries the
    // request out.
    void Resize(unsigned long window, int width, int height);
    // The window (an X window id) asked to close, as its close box does
    // (WM_DELETE_WINDOW).
    void AskToClose(unsigned long window);
    // The window manager asked to resize the window's inside, as a pager or
    // task bar asks it (_NET_MOVERESIZE_WINDOW).
    void AskWindowManagerToResize(unsigned long window, int width, int height);
    // The window manager asked to maximise the window or give it back its
    // size (_NET_WM_STATE), as its title bar's button does.
    void AskWindowManagerToMaximise(unsigned long window, bool maximise);
    // The screen's size, and its pixels as the X server shows them (ARGB
    // words, top row first).
    void ScreenSize(int& width, int& height);
    bool Capture(uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);
    // Whether keys pressed now reach the window (an X window id): the X
    // server's keyboard focus is on it, or follows the pointer and the
    // pointer is over it.
    bool KeysReach(unsigned long window);
    // Whether a window manager says it runs (the property it keeps on the
    // root window).
    bool WindowManagerRuns();
    // The top-level window under the pointer (within a window manager's
    // frame, the program's window it holds), or 0 over the bare screen.
    unsigned long WindowUnderPointer();
    // The title that the window (an X window id) gives the X server for a
    // window manager to show: its _NET_WM_NAME, else its WM_NAME; empty when
    // it gives none.
    std::string Title(unsigned long window);
    // The states the window (an X window id) says it is in, for a window
    // manager to keep or that one has put it in: the names of the atoms of
    // its _NET_WM_STATE ("_NET_WM_STATE_MAXIMIZED_VERT", ...); none when it
    // has no such property.
    std::vector<std::string> States(unsigned long window);

    // Waits until the X server has carried out every request another client
    // made on its own connection (an Xlib Display*): where the program under
    // test has just moved or resized a window, input sent afterwards meets
    // the window where the program believes it is.
    static void SyncOther(void* display);

private:
    void TypeOnSpareKey(unsigned long character);

    void* m_display = nullptr;
    // The keysyms given to spare keys, and their keycodes; the keys lose
    // them again when the client goes.
    std::vector<std::pair<unsigned long, unsigned>> m_spareKeys;
    bool m_xtest = false;
    bool m_xfixes = false;
};

// A window manager (the program of that name, openbox say) run on the X
// server while the object lives, its output set aside; it is up once it
// says it runs. No name: none is run.
class CXWindowManager {
public:
    CXWindowManager(CXClient& x, const char* name);
    ~CXWindowManager();
    CXWindowManager(const CXWindowManager&) = delete;
    CXWindowManager& operator=(const CXWindowManager&) = delete;

    // Whether it was started and says it runs.
    bool Runs() const { return m_runs; }

private:
    int m_pid = 0;
    bool m_runs = false;
};
