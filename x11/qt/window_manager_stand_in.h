// What a window manager does for a Qt program's windows, done by the program
// itself on an X server where none runs.
#pragma once

class QWidget;

// True on an X server where no window manager runs (none keeps its property
// on the root window); false where one runs, and off X.
bool X11QT_WithoutWindowManager();

// Where no window manager runs, the X server gives the keyboard to the root
// window when the window that had it goes (a dialog closed, a message box
// answered), and the keys typed next reach no window of the program until a
// click; so also when another program's window that had it goes (the game
// that Run map started). From now on, where none runs, the window beneath
// takes the keyboard back as a window manager gives it: the modal dialog
// still up, else the newest window still up, else main; and main, just
// shown, takes it first.
void X11QT_ReturnKeyboardWhenWindowsGo(QWidget* main);
