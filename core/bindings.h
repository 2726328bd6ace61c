// Key bindings: every key, mouse button, wheel direction and game-pad button
// (the input codes of core/input.h) can be bound to a console line, which a
// press runs through the command queue. A binding that begins with '+'
// ("+forward") holds its control until the input is released, which runs
// the '-' form. The bindings live in the "Bindings" section of the
// configuration file, one key per key name. This module also builds the six
// on-screen button prompts that the HUD shows.
#pragma once

#include <cstdint>

struct InputEvent;

constexpr int BINDING_SIZE = 256;
constexpr int BINDING_PROMPT_COUNT = 6;
constexpr int BINDING_PROMPT_SIZE = 64;

struct BindingPrompt {
    char text[BINDING_PROMPT_SIZE]; // ready to draw
    const char* command;            // the control or command it describes
    const char* displayName;        // the action's name in the text
    uint8_t hold;                   // "HOLD" rather than "PRESS"
    uint8_t state;
};

// What the bindings ask of the modules above the engine core; installed by
// the game program's start-up. A real boundary: the font module is in the
// game library, which links the core, not the other way round. Null: the
// prompts keep their "^c" codes.
struct BindingsHooks {
    // Rewrites "^c" colour codes in place for drawing (the font module).
    void (*processColorCodes)(char* text) = nullptr;
};
void BINDINGS_SetHooks(const BindingsHooks& hooks);

// Start-up: the default bindings when the configuration file has no section
// at all (stored into it at once), else the "Bindings" section; then the
// prompts.
void BINDINGS_Construct();
void BINDINGS_LoadFromConfig();
// Shutdown: every named code's binding into "Bindings"; an empty one removes
// its key.
void BINDINGS_SaveToConfig();
// Every binding emptied (tests).
void BINDINGS_Clear();

// The code's binding; the empty text for unbound and unknown codes.
const char* BINDINGS_GetBinding(uint16_t code);
const char* BINDINGS_GetBindingText(uint16_t code);
// Sets the code's binding (255 characters at most). A line that the
// configuration file could not read back under the key's name is refused
// with a console line, and the old binding stays (false).
bool BINDINGS_SetBinding(uint16_t code, const char* text);
// The same, then the prompts are rebuilt (binding menus).
bool BINDINGS_BindKey(uint16_t code, const char* text);
// Empties every keyboard and mouse binding of the command, then rebuilds
// the prompts.
void BINDINGS_UnbindCommand(const char* command);
// The first keyboard or mouse code (0-265) whose binding is the command,
// with or without a leading '+' or '-', ignoring case; 0xFFFF when none.
uint16_t BINDINGS_FindKeyForCommand(const char* command);
// The same over the game-pad codes (266-281).
uint16_t BINDINGS_FindPadKeyForCommand(const char* command);

// The input step's last resort: a press or wheel event queues the bound
// line; the release of a binding that begins with '+' queues its release.
// Returns whether a line was queued.
bool BINDINGS_ExecuteBinding(const InputEvent& event);

// Builds the six prompts for the active device (keyboard and mouse, or the
// game pad).
void BINDINGS_UpdatePrompts();
const BindingPrompt* BINDINGS_GetPrompt(int index);
uint8_t BINDINGS_GetPromptState(int index);
void BINDINGS_FormatString(char (&buffer)[BINDING_PROMPT_SIZE], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
