// The Play map window: the question the game asks at start-up about a map
// file given on its command line, in a window of its own drawn with the
// built-in typeface (the renderer does not exist yet). Its rows: the
// question, an etched line, the three answers as radio buttons with the
// skill selector under the second, "Don't ask me this again", and OK and
// Cancel. The window is as wide as its text needs, never wider than the
// screen (longer lines wrap at word boundaries), and centred on it.
//
// Keys: Tab and Shift+Tab, Up and Down move between the controls (an answer
// reached is chosen); Left and Right change the skill; Space works the
// control with the focus; Enter presses OK (Cancel when it has the focus);
// Escape cancels. The mouse works every control.
#pragma once

#include "platform/command_line_file.h"

#include <SDL.h>

#include <string>
#include <vector>

enum PlayMapControl {
    PLAYMAPCONTROL_PLAY_NOW,
    PLAYMAPCONTROL_SETTINGS_FIRST,
    PLAYMAPCONTROL_SKILL,
    PLAYMAPCONTROL_TITLE_SCREEN,
    PLAYMAPCONTROL_DONT_ASK,
    PLAYMAPCONTROL_OK,
    PLAYMAPCONTROL_CANCEL,
    PLAYMAPCONTROL_COUNT,
};

// A block of text: its lines, top left at (x, y), each line within width.
struct PlayMapText {
    std::vector<std::string> lines;
    int x = 0, y = 0, width = 0;
};

// Where everything is, in the window's pixels; the window in the screen's.
struct PlayMapLayout {
    SDL_Rect window{};
    PlayMapText question;
    int separatorY = 0;
    // Each control's whole area (what a click hits); the answers' and the
    // box's labels beside their marks.
    SDL_Rect controls[PLAYMAPCONTROL_COUNT]{};
    PlayMapText labels[PLAYMAPCONTROL_COUNT];
    SDL_Rect skillLabel{};
    SDL_Rect skillLess{}, skillMore{}; // the selector's arrows
};

// The window's state.
struct PlayMapDialogState {
    PlayMapChoice choice;
    std::vector<std::string> skills;
    int focus = PLAYMAPCONTROL_PLAY_NOW;
    int pressed = -1; // the control a mouse press began on
};

// Sets up the question for the skill rows and the screen area (the display's
// usable bounds) and lays it out; the choice gives the answer and the skill
// row selected at first.
void PLAYMAPDIALOG_Open(const PlayMapChoice& choice, const std::vector<std::string>& skills, const SDL_Rect& screen);
const PlayMapLayout& PLAYMAPDIALOG_GetLayout();
const PlayMapDialogState& PLAYMAPDIALOG_GetState();
// Width in pixels of one line of the built-in typeface.
int PLAYMAPDIALOG_TextWidth(const char* text);

// One event of the window (its coordinates are the window's): 0 while the
// question stays open, PLAYMAP_RESULT_PLAY for OK (the choice then holds the
// answer), PLAYMAP_RESULT_CLOSED for Cancel, Escape or closing the window.
int PLAYMAPDIALOG_HandleEvent(const SDL_Event& event);
// Draws the window into an ARGB8888 surface of the layout's window size.
void PLAYMAPDIALOG_Draw(SDL_Surface* surface);

// The presenter of WIN32_PlayMapDialogProc: opens the window with the title
// on the main window's display and runs it until it is answered. False when
// it was cancelled or closed, or no window could be made.
bool PLAYMAPDIALOG_Show(const char* title, PlayMapChoice& choice);
