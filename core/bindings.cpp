/*
 * Holds one console line per input code in a fixed table and links it to three places. The first
 * is the configuration file's "Bindings" section: BINDINGS_Construct loads it or seeds it with
 * defaults, and BINDINGS_SaveToConfig writes it back. The second is the input step, where
 * BINDINGS_ExecuteBinding turns press and release events into queued console lines. The third is
 * the six HUD prompts, which BINDINGS_UpdatePrompts rebuilds from the table at start-up and after
 * BINDINGS_BindKey or BINDINGS_UnbindCommand. Key names come from the input module, and codes that
 * share a name share one configuration key.
 */
#include "core/bindings.h"

#include "core/command.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/input.h"
#include "core/text.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

static const char* const bindings_SECTION = "Bindings";

// Empty until BINDINGS_SetHooks runs. Every prompt rebuild reads it, so the hooks must be set
// before BINDINGS_Construct for the first prompts to have their colour codes processed.
static BindingsHooks bindings_hooks;
// One line per input code; code 255 and the unnamed codes are never bound
// by name.
static char bindings_lines[INPUTCODE_COUNT][BINDING_SIZE];
static BindingPrompt bindings_prompts[BINDING_PROMPT_COUNT];

struct DefaultBinding {
    const char* key;
    const char* line;
};

static const DefaultBinding bindings_DEFAULTS[] = {
    {"w", "+forward"},
    {"a", "+left"},
    {"s", "+backward"},
    {"d", "+right"},
    {"space", "+jump"},
    {"lctrl", "+crouch"},
    {"f", "activate"},
    {"mouse1", "+fire"},
    {"mouse2", "+chainfinish"},
    {"r", "weapon_reload"},
    {"f5", "save_quicksave"},
    {"f9", "save_quickload"},
    {"f11", "vid_bumpbrightness"},
    {"1", "weapon_change hyperblade"},
    {"2", "weapon_change pistol"},
    {"3", "weapon_change shotgun"},
    {"4", "weapon_change pulsar"},
    {"5", "weapon_change bazooka"},
    {"mousewheelup", "weapon_next"},
    {"mousewheeldown", "weapon_prev"},
    {"gamepad_a", "+jump"},
    {"gamepad_b", "weapon_prev"},
    {"gamepad_x", "activate"},
    {"gamepad_y", "weapon_next"},
    {"gamepad_left_trigger", "+crouch"},
    {"gamepad_right_trigger", "+fire"},
    {"gamepad_left_shoulder", "+aimlock"},
    {"gamepad_right_shoulder", "+chainfinish"},
    {"gamepad_dpad_up", "weapon_change hyperblade"},
    {"gamepad_dpad_right", "weapon_change pistol"},
    {"gamepad_dpad_down", "weapon_change shotgun"},
    {"gamepad_dpad_left", "weapon_change pulsar"},
};

// The labels of the pad's buttons in prompts, from code 266 on.
static const char* const bindings_PAD_LABELS[] = {
    "UP", "DOWN", "LEFT", "RIGHT", "START", "BACK", "LEFT THUMB", "RIGHT THUMB", "LEFT SHOULDER", "RIGHT SHOULDER",
    "A", "B", "X", "Y", "LEFT TRIGGER", "RIGHT TRIGGER",
};

// Copies the whole set; a later call replaces every hook.
void BINDINGS_SetHooks(const BindingsHooks& hooks)
{
    bindings_hooks = hooks;
}

// Goes through BINDINGS_SetBinding, so each default is checked against the configuration file like
// a user's binding.
static void bindings_SetDefaults()
{
    for (const DefaultBinding& binding : bindings_DEFAULTS)
        BINDINGS_SetBinding(INPUT_GetKeyCode(binding.key), binding.line);
}

static void bindings_InitPrompts()
{
    // Only the aim lock prompt has hold set, so only it reads HOLD. Three prompts share the
    // "activate" command, so they show the same key under different names.
    static const struct {
        const char* command;
        const char* displayName;
        uint8_t hold, state;
    } prompts[BINDING_PROMPT_COUNT] = {
        {"activate", "ACTIVATE", 0, 0}, {"activate", "REVIVE", 0, 0}, {"jump", "JUMP", 0, 0},
        {"crouch", "CROUCH", 0, 0},     {"aimlock", "AIM LOCK", 1, 1}, {"activate", "SKIP", 0, 0},
    };
    for (int i = 0; i < BINDING_PROMPT_COUNT; ++i) {
        bindings_prompts[i] = BindingPrompt{};
        bindings_prompts[i].command = prompts[i].command;
        bindings_prompts[i].displayName = prompts[i].displayName;
        bindings_prompts[i].hold = prompts[i].hold;
        bindings_prompts[i].state = prompts[i].state;
    }
}

void BINDINGS_Construct()
{
    bindings_InitPrompts();
    // When no file is loaded, the defaults are written into it at once, so the next save and the
    // next start find them.
    if (!CONFIGFILE_IsLoaded()) {
        bindings_SetDefaults();
        BINDINGS_SaveToConfig();
    } else {
        // Only keys present in the section are bound; every other code keeps whatever it already
        // held.
        BINDINGS_LoadFromConfig();
    }
    BINDINGS_UpdatePrompts();
}

// The file's "key=value" lines cannot hold the key "=" itself: its line
// "==value" reads back as an empty key whose value begins with '=', and
// that is the form it is kept in.
static bool bindings_IsEqualsKey(const char* name)
{
    return strcmp(name, "=") == 0;
}

// The saved value of a key name.
static const char* bindings_GetSavedValue(const char* name)
{
    if (!bindings_IsEqualsKey(name))
        return CONFIGFILE_GetValue(bindings_SECTION, name);
    // For example, a saved line "==+fire" reads back as key "" with value "=+fire", and this
    // returns "+fire".
    const char* misread = CONFIGFILE_GetValue(bindings_SECTION, "");
    return misread && misread[0] == '=' ? misread + 1 : nullptr;
}

// Whether the key's line can be kept in the configuration file so that it
// reads back as it is.
static bool bindings_CanSave(const char* name, const char* line)
{
    if (!bindings_IsEqualsKey(name))
        return CONFIGFILE_CanHold(name, line);
    // The check runs on exactly the text that BINDINGS_SaveToConfig writes for "=", so any line
    // accepted here can be stored.
    return CONFIGFILE_CanHold("", (std::string("=") + line).c_str());
}

void BINDINGS_LoadFromConfig()
{
    // Codes without a name are skipped. A code whose name has no saved value keeps its current
    // binding, so loading merges into the table rather than replacing it.
    for (uint16_t code = 0; code < INPUTCODE_COUNT; ++code) {
        const char* name = INPUT_GetKeyName(code);
        if (!name)
            continue;
        if (const char* value = bindings_GetSavedValue(name))
            BINDINGS_SetBinding(code, value);
    }
}

// The line kept under a key name: keys that share a name (the keypad's
// "/", ",", ".", "=" and the main keys) share one configuration key, which
// holds the binding of the first of them that is bound.
static const char* bindings_GetLineToSave(const char* name)
{
    for (uint16_t code = 0; code < INPUTCODE_COUNT; ++code) {
        const char* other = INPUT_GetKeyName(code);
        // Codes are scanned upward, so when two keys of one name are both bound, the lower code's
        // line is saved. After the next load, both codes hold that line.
        if (other && strcmp(other, name) == 0 && bindings_lines[code][0])
            return bindings_lines[code];
    }
    return "";
}

void BINDINGS_SaveToConfig()
{
    for (uint16_t code = 0; code < INPUTCODE_COUNT; ++code) {
        const char* name = INPUT_GetKeyName(code);
        // Each name once, at its first code.
        if (!name || INPUT_GetKeyCode(name) != code)
            continue;
        const char* line = bindings_GetLineToSave(name);
        if (bindings_IsEqualsKey(name)) {
            // The empty key is removed only when it holds a value that begins with '=', so an
            // unrelated empty key is left alone.
            if (line[0])
                CONFIGFILE_SetValue(bindings_SECTION, "", (std::string("=") + line).c_str());
            else if (bindings_GetSavedValue(name))
                CONFIGFILE_RemoveKey(bindings_SECTION, "");
        } else if (line[0]) {
            CONFIGFILE_SetValue(bindings_SECTION, name, line);
        } else {
            // An unbound name loses its key, so a cleared binding stays cleared after a restart
            // instead of its old value loading again.
            CONFIGFILE_RemoveKey(bindings_SECTION, name);
        }
    }
}

void BINDINGS_Clear()
{
    // The prompts are not rebuilt here.
    memset(bindings_lines, 0, sizeof(bindings_lines));
}

const char* BINDINGS_GetBinding(uint16_t code)
{
    return code < INPUTCODE_COUNT ? bindings_lines[code] : "";
}

const char* BINDINGS_GetBindingText(uint16_t code)
{
    return BINDINGS_GetBinding(code);
}

bool BINDINGS_SetBinding(uint16_t code, const char* text)
{
    if (code >= INPUTCODE_COUNT)
        return false;
    char line[BINDING_SIZE];
    TEXT_Copy(line, text);
    // A line that would not read back from the configuration file would
    // stop every later start; it is refused here, where the user sees why.
    const char* name = INPUT_GetKeyName(code);
    // Unnamed codes and empty lines skip the check; storing an empty line clears the binding.
    if (name && line[0] && !bindings_CanSave(name, line)) {
        CONSOLE_Printf(2, "%s: %s was not bound: the configuration file could not read that line back!",
                       "BINDINGS_SetBinding", name);
        return false;
    }
    TEXT_Copy(bindings_lines[code], line);
    return true;
}

bool BINDINGS_BindKey(uint16_t code, const char* text)
{
    // The prompts are rebuilt even when the binding is refused.
    const bool bound = BINDINGS_SetBinding(code, text);
    BINDINGS_UpdatePrompts();
    return bound;
}

static bool bindings_IsBoundTo(uint16_t code, const char* command)
{
    const char* line = bindings_lines[code];
    if (!line[0])
        return false;
    // For example, the lines "+fire" and "-fire" both match the command "fire", while
    // "weapon_change pistol" matches only that whole text.
    return TEXT_EqualNoCase(line, command) || ((line[0] == '+' || line[0] == '-') && TEXT_EqualNoCase(line + 1, command));
}

static uint16_t bindings_FindInRange(const char* command, uint16_t first, uint16_t last)
{
    for (uint16_t code = first; code <= last; ++code)
        if (bindings_IsBoundTo(code, command))
            return code;
    return INPUTCODE_NONE;
}

uint16_t BINDINGS_FindKeyForCommand(const char* command)
{
    // Covers codes 0 up to the wheel-down code and returns the lowest one that matches.
    return bindings_FindInRange(command, 0, INPUTCODE_WHEELDOWN);
}

uint16_t BINDINGS_FindPadKeyForCommand(const char* command)
{
    return bindings_FindInRange(command, INPUTCODE_PAD_FIRST, INPUTCODE_PAD_LAST);
}

void BINDINGS_UnbindCommand(const char* command)
{
    // Each pass finds the lowest remaining match and empties it, so the loop ends when no keyboard
    // or mouse code matches. Game-pad bindings are kept.
    for (uint16_t code; (code = BINDINGS_FindKeyForCommand(command)) != INPUTCODE_NONE;)
        bindings_lines[code][0] = 0;
    BINDINGS_UpdatePrompts();
}

// Queues the release of every command of the line that presses a control
// with '+'. The other commands of the line ran on the press and do not run
// again, and no '+' command is left held.
static bool bindings_QueueRelease(const char* line)
{
    bool queued = false;
    for (std::string_view command : COMMAND_SplitLine(line)) {
        while (!command.empty() && command.front() == ' ')
            command.remove_prefix(1);
        if (command.empty() || command.front() != '+')
            continue;
        char release[BINDING_SIZE];
        // Copies exactly the command's characters plus a terminator, then turns its '+' into '-':
        // "+jump" becomes "-jump".
        TEXT_Copy(release, command.size() + 1, command.data());
        release[0] = '-';
        COMMAND_QueueCommands(release);
        queued = true;
    }
    return queued;
}

bool BINDINGS_ExecuteBinding(const InputEvent& event)
{
    uint16_t code;
    switch (event.type) {
    case INPUTEVENT_WHEEL:
        // The code is read as a signed wheel delta, and 0 or below counts as down; a code of
        // 0xFFFF reads as -1 and maps to the wheel-down code.
        code = int16_t(event.code) < 1 ? INPUTCODE_WHEELDOWN : INPUTCODE_WHEELUP;
        break;
    case INPUTEVENT_PRESSED:
    case INPUTEVENT_RELEASED:
        code = event.code;
        break;
    default:
        return false;
    }
    const char* line = BINDINGS_GetBinding(code);
    if (!line[0])
        return false;
    // Press and wheel events queue the whole line.
    if (event.type != INPUTEVENT_RELEASED) {
        COMMAND_QueueCommands(line);
        return true;
    }
    // A release queues something only for a line that begins with '+'. "+fire" queues "-fire",
    // while "activate" returns false.
    return line[0] == '+' && bindings_QueueRelease(line);
}

void BINDINGS_FormatString(char (&buffer)[BINDING_PROMPT_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

static const char* bindings_Label(uint16_t code)
{
    // Sixteen labels for the pad codes; the code 276 gives "A".
    if (code >= INPUTCODE_PAD_FIRST && code <= INPUTCODE_PAD_LAST)
        return bindings_PAD_LABELS[code - INPUTCODE_PAD_FIRST];
    // Codes above the pad range, and codes that have no name, show as UNKNOWN.
    if (code > INPUTCODE_PAD_LAST)
        return "UNKNOWN";
    const char* name = INPUT_GetKeyName(code);
    return name ? name : "UNKNOWN";
}

void BINDINGS_UpdatePrompts()
{
    // The active device is read once per rebuild, so after a switch between keyboard and pad the
    // prompts show the right keys only from the next call.
    const bool pad = INPUT_IsGamepadActive();
    for (BindingPrompt& prompt : bindings_prompts) {
        if (!prompt.command)
            continue;
        const uint16_t code =
            pad ? BINDINGS_FindPadKeyForCommand(prompt.command) : BINDINGS_FindKeyForCommand(prompt.command);
        if (code == INPUTCODE_NONE)
            BINDINGS_FormatString(prompt.text, "NO KEY BOUND TO ^cA%s", prompt.displayName);
        else if (prompt.hold)
            BINDINGS_FormatString(prompt.text, "HOLD ^cA%s ^c-TO %s", bindings_Label(code), prompt.displayName);
        else
            BINDINGS_FormatString(prompt.text, "PRESS ^cA%s ^c-TO %s", bindings_Label(code), prompt.displayName);
        // Every letter is upper-cased before the hook sees the text, the key names and the colour
        // codes' 'c' included.
        for (char* c = prompt.text; *c; ++c)
            *c = char(toupper(static_cast<unsigned char>(*c)));
        if (bindings_hooks.processColorCodes)
            bindings_hooks.processColorCodes(prompt.text);
    }
}

const BindingPrompt* BINDINGS_GetPrompt(int index)
{
    // An index out of range gives null here and state 0 in BINDINGS_GetPromptState.
    return index >= 0 && index < BINDING_PROMPT_COUNT ? &bindings_prompts[index] : nullptr;
}

uint8_t BINDINGS_GetPromptState(int index)
{
    return index >= 0 && index < BINDING_PROMPT_COUNT ? bindings_prompts[index].state : 0;
}

static void bindings_BindCommand(const CommandArgs& args)
{
    if (args.size() < 2) {
        CONSOLE_Printf(2, "Usage: bind <key> [binding]");
        return;
    }
    // The key name is resolved through the input module; an unknown name is reported and nothing
    // changes.
    const uint16_t code = INPUT_GetKeyCode(args[1]);
    if (code == INPUTCODE_NONE) {
        CONSOLE_Printf(2, "Invalid key: %s\n", args[1]);
        return;
    }
    // With only a key, the current line is printed. Otherwise only args[2] is bound, so a line of
    // several words must reach it as one argument. Unlike BINDINGS_BindKey, this does not rebuild
    // the prompts.
    if (args.size() == 2)
        CONSOLE_Printf(2, "\"%s\" = \"%s\"", args[1], BINDINGS_GetBinding(code));
    else
        BINDINGS_SetBinding(code, args[2]);
}

static ConsoleCommand bindings_bindCommand("bind", bindings_BindCommand);
