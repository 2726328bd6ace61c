// Control buttons: the named player actions ("fire", "forward", "jump", ...)
// that console lines press and release. A line of the control's name with a
// leading '+' presses and holds it until the same name with a leading '-'
// runs; the bare name presses it for one tick. The player reads one bit per
// control each tick.
//
// However short a press, the player reads it: a control pressed and let go
// before the player has read it for two ticks stays down until it has, and
// the pause before the next press lasts two ticks likewise, so that taps
// quicker than a frame each count once, also for the scripts that look at a
// control every second tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CONTROL_NAME_SIZE = 32;
constexpr int CONTROL_DESCRIPTION_SIZE = 64;

struct ControlButton {
    char name[CONTROL_NAME_SIZE];               // as in binding lines ("forward")
    char displayName[CONTROL_NAME_SIZE];        // shown in menus ("Forward")
    char description[CONTROL_DESCRIPTION_SIZE]; // shown in menus ("MOVE FORWARD.")
    uint8_t down;                               // pressed this tick
    uint16_t keyCode;                           // the code given at registration
    uint8_t held;                               // pressed by '+': stays down until released
    uint8_t hold;                               // a hold action (prompts say "HOLD")
    uint32_t bit;                               // the player's input bit while down
    uint8_t latest;                             // down or up, as the last '+' or '-' left it
    uint8_t ticks;                              // ticks 'down' has stood as it is (at most 255)
    uint16_t changes;                           // '+' and '-' not shown yet, each turning 'down' over
};

// Registers the game's eleven controls and lets the command queue run
// control lines.
void CONTROLS_Construct();
void CONTROLS_Destruct();
// Appends a control; a name that exists already is reported and still
// appended.
void controls_AddButton(const char* name, const char* displayName, const char* description, uint16_t keyCode,
                        uint32_t bit, uint8_t hold);
int CONTROLS_GetNumControls();
// Null past the end.
ControlButton* CONTROLS_GetControl(int index);
const char* CONTROLS_GetControlName(int index);
const char* CONTROLS_GetControlDisplayName(int index);
const char* CONTROLS_GetControlDescription(int index);
// The control of that name, ignoring case; null when none.
ControlButton* CONTROLS_FindControl(const char* name);
// True when the text, after one leading '+' or '-', names a control.
bool CONTROLS_IsControlName(const char* text);
// "-name" releases the control; "+name" presses and holds it; "name"
// presses it for one tick. An unknown name is reported on the console.
void CONTROLS_TriggerButton(const char* text);
void CONTROLS_ReleaseButton(const char* text);
bool CONTROLS_IsHoldControl(const char* text);
void CONTROLS_ReleaseAll();
// Game step, after the player has read the controls: releases every
// control pressed by its bare name, and shows the next change of a control
// whose state has stood for two ticks.
void CONTROLS_Tick();
// Appends the names of the controls that begin with the prefix, ignoring
// case, in registration order (Tab completion).
void CONTROLS_GetMatchingNames(const char* prefix, std::vector<std::string>& out);
