#include "tests/journeys/editor/x_client.h"

#include <cstddef>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include "tests/editor/app/windows/window_title.h"

namespace {

Display* Xd(void* display)
{
    return static_cast<Display*>(display);
}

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

} // namespace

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

CXClient::~CXClient()
{
    if (m_display)
        XCloseDisplay(Xd(m_display));
}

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

void CXClient::Type(const std::string& text)
{
    Display* display = Xd(m_display);
    for (const char c : text) {
        // A printable ASCII character is its own keysym.
        const KeySym keysym = KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, keysym);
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

bool CXClient::Shows(unsigned long window, int x, int y, int width, int height)
{
    Display* display = Xd(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(window), &attributes) || attributes.map_state != IsViewable)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child))
        return false;
    return rootX == x && rootY == y && attributes.width == width && attributes.height == height;
}

bool CXClient::Frame(unsigned long window, int& x, int& y, int& width, int& height)
{
    Display* display = Xd(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(window), &attributes) || attributes.map_state != IsViewable)
        return false;
    Window child = 0;
    if (!XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    x -= attributes.border_width;
    y -= attributes.border_width;
    width = attributes.width + 2 * attributes.border_width;
    height = attributes.height + 2 * attributes.border_width;
    return true;
}

void CXClient::ScreenSize(int& width, int& height)
{
    Display* display = Xd(m_display);
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
}

unsigned long CXClient::WindowUnderPointer()
{
    Display* display = Xd(m_display);
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return child;
}

std::string CXClient::Title(unsigned long window)
{
    return XWINDOW_Title(Xd(m_display), Window(window));
}

void CXClient::SyncOther(void* display)
{
    if (display)
        XSync(Xd(display), False);
}
