/*
 * Works a second X connection as the journeys' hand and eye: it fakes pointer motion, buttons and
 * keys through XTest, and reads back where the server shows windows, their titles and states, the
 * cursor's image and the screen's pixels. It also sends the client messages a window manager acts
 * on, to close, resize or maximise. Nearly every call that sends something ends with XSync, so the
 * server has carried it out before the caller checks the result. Typing walks UTF-8 text: ASCII
 * goes through the server's own key map, holding Shift where needed, and any other character
 * borrows an empty keycode, which the destructor empties again. CXWindowManager starts a named
 * window manager with its output silenced, waits up to about five seconds for it to take the
 * screen, and stops it with SIGTERM.
 */
#include "tests/journeys/editor/x_client.h"

#include <cstddef>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include "tests/editor/app/windows/window_title.h"
#include "x11/keyboard_focus.h"
#include "x11/window_properties.h"

// Handed to posix_spawnp, so the window manager inherits this process's whole environment, DISPLAY
// included.
extern char** environ;

namespace {

// m_display is held untyped; every method casts it back here before calling Xlib.
Display* Xd(void* display)
{
    return static_cast<Display*>(display);
}

// Names a grab status for a failure's message; a status outside the five known ones is given as
// its number.
std::string GrabResult(int result)
{
    switch (result) {
    case GrabSuccess:
        return "GrabSuccess";
    case AlreadyGrabbed:
        return "AlreadyGrabbed";
    case GrabInvalidTime:
        return "GrabInvalidTime";
    case GrabNotViewable:
        return "GrabNotViewable";
    case GrabFrozen:
        return "GrabFrozen";
    default:
        return "answer " + std::to_string(result);
    }
}

// The viewable window with that title at or below the window, or 0.
Window FindTitled(Display* display, Window window, const std::string& title)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    if (XWINDOW_Title(display, window) == title)
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindTitled(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// The character of UTF-8 text at the position, which moves past it; a byte
// that begins none stands for itself.
unsigned long xclient_NextCharacter(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // A stray continuation byte (0x80–0xBF) or plain ASCII counts as a single byte.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // 0x7F >> length keeps only the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    unsigned long character = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        character = character << 6 | (byte(at + i) & 0x3F);
    at += length;
    return character;
}

} // namespace

// Without a server, m_display stays null and nothing else is set. The destructor tolerates that.
// The extension queries share one set of scratch outputs, since only their yes or no is kept.
CXClient::CXClient()
{
    Display* display = XOpenDisplay(nullptr);
    m_display = display;
    if (!display)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    m_xtest = XTestQueryExtension(display, &event, &error, &major, &minor);
    m_xfixes = XFixesQueryExtension(display, &event, &error);
}

// Every borrowed key is set back to two NoSymbol entries, the empty state it was found in. Without
// this, the server's map would keep the borrowed keysyms after the test.
CXClient::~CXClient()
{
    if (!m_display)
        return;
    Display* display = Xd(m_display);
    for (const auto& spare : m_spareKeys) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display, KeyCode(spare.second), 2, none, 1);
    }
    XCloseDisplay(display);
}

// Screen -1 asks XTest for the pointer's current screen; the position is in root coordinates.
void CXClient::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(Xd(m_display), -1, x, y, CurrentTime);
    XSync(Xd(m_display), False);
}

void CXClient::MoveBy(int dx, int dy)
{
    XTestFakeRelativeMotionEvent(Xd(m_display), dx, dy, CurrentTime);
    XSync(Xd(m_display), False);
}

// Reads the pointer's root coordinates; the window-relative values and the mask are discarded.
void CXClient::Where(int& x, int& y)
{
    Display* display = Xd(m_display);
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    x = y = -1;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

void CXClient::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(Xd(m_display), button, down, CurrentTime);
    XSync(Xd(m_display), False);
}

// Presses the first keycode that carries the keysym, and adds no modifier, so callers hold Shift
// or Ctrl themselves with separate Key calls.
void CXClient::Key(unsigned long keysym, bool down)
{
    Display* display = Xd(m_display);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, KeySym(keysym)), down, CurrentTime);
    XSync(display, False);
}

void CXClient::Tap(unsigned long keysym)
{
    Key(keysym, true);
    Key(keysym, false);
}

// Each character is pressed and released in turn, with a sync after each. Characters from 0x80 up
// go to a borrowed key instead of the server's map.
void CXClient::Type(const std::string& text)
{
    Display* display = Xd(m_display);
    for (size_t at = 0; at < text.size();) {
        const unsigned long character = xclient_NextCharacter(text, at);
        if (character >= 0x80) {
            TypeOnSpareKey(character);
            continue;
        }
        // A printable ASCII character is its own keysym.
        const KeySym keysym = KeySym(character);
        const KeyCode code = XKeysymToKeycode(display, keysym);
        // Shift is held when the keysym is not the key's unshifted level. Example: 'A' (0x41)
        // shares its keycode with 'a', whose level-0 keysym 0x61 differs, so Shift is held.
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
        if (shifted)
            Key(XK_Shift_L, true);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        if (shifted)
            Key(XK_Shift_L, false);
    }
}

// A character typed before reuses the keycode it was given, so each character borrows at most one
// key.
void CXClient::TypeOnSpareKey(unsigned long character)
{
    Display* display = Xd(m_display);
    // Latin-1 characters are their own keysyms, the others Unicode's.
    const KeySym keysym = character <= 0xFF ? KeySym(character) : KeySym(0x01000000 | character);
    KeyCode code = 0;
    for (const auto& [given, key] : m_spareKeys)
        if (given == keysym)
            code = KeyCode(key);
    if (!code) {
        // A key that the map leaves without a keysym takes this one for the
        // rest of the run: a program reads the changed map when it meets the
        // next key, so the key keeps its keysym while presses may wait.
        int low = 0, high = 0, perKey = 0;
        XDisplayKeycodes(display, &low, &high);
        // The map is a flat array of perKey keysyms for each keycode from low to high.
        KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perKey);
        // Searches from the highest keycode down and takes the first one whose entries are all
        // NoSymbol and that no earlier character has borrowed.
        for (int key = high; map && key >= low && !code; --key) {
            bool empty = true;
            for (int i = 0; i < perKey; ++i)
                empty = empty && map[(key - low) * perKey + i] == NoSymbol;
            bool taken = false;
            for (const auto& spare : m_spareKeys)
                taken = taken || spare.second == unsigned(key);
            if (empty && !taken)
                code = KeyCode(key);
        }
        if (map)
            XFree(map);
        // With no empty keycode left, the character is not typed at all.
        if (!code)
            return;
        // Both levels get the same keysym, so the key types it whether Shift is up or down.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, code, 2, both, 1);
        XSync(display, False);
        m_spareKeys.emplace_back(keysym, code);
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// Tests whether some other client holds the pointer: a successful grab is released at once, and
// the status's name is returned, e.g. "AlreadyGrabbed".
std::string CXClient::GrabPointer()
{
    Display* display = Xd(m_display);
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, 0, 0, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return GrabResult(result);
}

// Does for the keyboard what GrabPointer does for the pointer.
std::string CXClient::GrabKeyboard()
{
    Display* display = Xd(m_display);
    const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return GrabResult(result);
}

// True when every pixel's alpha, the top byte of the ARGB image, is zero, i.e. the cursor is drawn
// invisible. False when the image cannot be read.
bool CXClient::CursorBlank()
{
    XFixesCursorImage* image = XFixesGetCursorImage(Xd(m_display));
    if (!image)
        return false;
    bool blank = true;
    for (size_t i = 0; i < size_t(image->width) * image->height && blank; ++i)
        blank = (image->pixels[i] >> 24 & 0xFF) == 0;
    XFree(image);
    return blank;
}

// True only for an exact match of the viewable window's inside position and size.
bool CXClient::Shows(unsigned long window, int x, int y, int width, int height)
{
    int shownX = 0, shownY = 0, shownWidth = 0, shownHeight = 0;
    return Place(window, shownX, shownY, shownWidth, shownHeight) && shownX == x && shownY == y &&
           shownWidth == width && shownHeight == height;
}

// Gives the inside's top-left in root coordinates, and a width and height that exclude the border.
// Fails for a window that is not viewable.
bool CXClient::Place(unsigned long window, int& x, int& y, int& width, int& height)
{
    Display* display = Xd(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(window), &attributes) || attributes.map_state != IsViewable)
        return false;
    Window child = 0;
    if (!XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    width = attributes.width, height = attributes.height;
    return true;
}

// Looks only at the root's direct children, unlike WindowTitled, which descends into them.
unsigned long CXClient::TopLevelTitled(const std::string& title)
{
    Display* display = Xd(m_display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            XWINDOW_Title(display, children[i]) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long CXClient::WindowTitled(const std::string& title)
{
    Display* display = Xd(m_display);
    return FindTitled(display, DefaultRootWindow(display), title);
}

// A plain request to the server; a window manager that redirects configure requests may change or
// refuse it.
void CXClient::Resize(unsigned long window, int width, int height)
{
    XResizeWindow(Xd(m_display), Window(window), unsigned(width), unsigned(height));
    XSync(Xd(m_display), False);
}

// The message a window manager's close button sends. The program decides what to do with it, so
// the window may stay open.
void CXClient::AskToClose(unsigned long window)
{
    Display* display = Xd(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, Window(window), False, NoEventMask, &event);
    XSync(display, False);
}

// Sent to the root with the substructure masks, as EWMH asks. Bits 8 and 9 are clear, so x and y
// are left as they are.
void CXClient::AskWindowManagerToResize(unsigned long window, int width, int height)
{
    Display* display = Xd(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // Gravity as the window's own, width and height given, asked by a pager.
    event.xclient.data.l[0] = (1L << 10) | (1L << 11) | (2L << 12);
    event.xclient.data.l[3] = width;
    event.xclient.data.l[4] = height;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// Asks for both directions at once, so the window fills the screen's width and height together.
void CXClient::AskWindowManagerToMaximise(unsigned long window, bool maximise)
{
    Display* display = Xd(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximise ? 1 : 0; // add or remove
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1; // asked by an application, as a title bar's button is
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void CXClient::ScreenSize(int& width, int& height)
{
    Display* display = Xd(m_display);
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
}

// Fills pixels as 0xAARRGGBB, always opaque, row by row across the whole root window. On failure
// it returns false and leaves width, height and pixels unchanged.
bool CXClient::Capture(uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels)
{
    Display* display = Xd(m_display);
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(screenWidth),
                              unsigned(screenHeight), AllPlanes, ZPixmap);
    if (!image)
        return false;
    width = uint32_t(screenWidth), height = uint32_t(screenHeight);
    pixels.resize(size_t(width) * height);
    // A 24-bit screen's pixel is its red, green and blue bytes.
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            pixels[size_t(y) * width + size_t(x)] = 0xFF000000u | (uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return true;
}

// The window's ancestor that is a child of the root: the window itself
// without a window manager, else the frame the window manager put round it.
static Window xclient_TopLevel(Display* display, Window window)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

// Place gives the inside's origin, so the border is added around it. Example: a border of 1 at
// (10, 20), 100 × 50, becomes (9, 19), 102 × 52.
bool CXClient::Frame(unsigned long window, int& x, int& y, int& width, int& height)
{
    const Window outside = xclient_TopLevel(Xd(m_display), Window(window));
    XWindowAttributes attributes{};
    if (!Place(outside, x, y, width, height) || !XGetWindowAttributes(Xd(m_display), outside, &attributes))
        return false;
    x -= attributes.border_width;
    y -= attributes.border_width;
    width += 2 * attributes.border_width;
    height += 2 * attributes.border_width;
    return true;
}

// Whether a window manager has taken the window as a program's window (it
// marks those with WM_STATE).
static bool xclient_Managed(Display* display, Window window)
{
    return X11_HasProperty(display, window, "WM_STATE");
}

// Keys reach a window that holds the focus, or, when the focus is PointerRoot, the window under
// the pointer, as the server delivers them.
bool CXClient::KeysReach(unsigned long window)
{
    const unsigned long focus = X11_KeyboardWindow(m_display);
    return focus == window || (focus == PointerRoot && WindowUnderPointer() == window);
}

bool CXClient::WindowManagerRuns()
{
    return X11_WindowManagerRuns(m_display);
}

// Returns the first window carrying WM_STATE, going down from the root's child under the pointer.
// When none carries it, the root's child is returned; with nothing under the pointer, 0.
unsigned long CXClient::WindowUnderPointer()
{
    Display* display = Xd(m_display);
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    if (!child || xclient_Managed(display, child))
        return child;
    // Under a window manager's frame, the program's window within it.
    for (Window inside = child;;) {
        Window below = 0;
        if (!XQueryPointer(display, inside, &root, &below, &x, &y, &windowX, &windowY, &mask) || !below)
            return child;
        if (xclient_Managed(display, below))
            return below;
        inside = below;
    }
}

std::string CXClient::Title(unsigned long window)
{
    return XWINDOW_Title(Xd(m_display), Window(window));
}

// Reads up to 64 atoms of _NET_WM_STATE and names each, e.g. "_NET_WM_STATE_MAXIMIZED_VERT". The
// list is empty when the property is missing or not atoms.
std::vector<std::string> CXClient::States(unsigned long window)
{
    Display* display = Xd(m_display);
    std::vector<std::string> states;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, Window(window), XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            if (char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i])) {
                states.emplace_back(name);
                XFree(name);
            }
    if (data)
        XFree(data);
    return states;
}

// Lets a caller wait on a connection other than this client's own; a null display is skipped.
void CXClient::SyncOther(void* display)
{
    if (display)
        XSync(Xd(display), False);
}

// A null or empty name starts nothing. stdout and stderr go to /dev/null. The check polls every 10
// ms, up to 500 times (about five seconds). m_runs records whether the manager took the screen,
// while the process, once spawned, is kept in m_pid either way.
CXWindowManager::CXWindowManager(CXClient& x, const char* name)
{
    if (!name || !*name)
        return;
    char* argv[] = {const_cast<char*>(name), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, name, &quiet, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!started)
        return;
    m_pid = pid;
    // It says it runs once it has taken the screen.
    for (int wait = 0; wait < 500 && !x.WindowManagerRuns(); ++wait)
        usleep(10000);
    m_runs = x.WindowManagerRuns();
}

// Only a process this object spawned is signalled. waitpid then reaps it, so its end is complete
// before the destructor returns.
CXWindowManager::~CXWindowManager()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}
