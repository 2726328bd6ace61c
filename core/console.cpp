/*
 * The game's console: a log of printed lines tagged by level, short-lived notify lines, and the
 * line being typed with its history and Tab completions. Printing may come from any thread and
 * takes the lock; editing, sliding and input routing run on the main thread. CONSOLE_HandleInput
 * sends events by the open state to the line editor, CONSOLE_Tick expires notify lines and slides
 * the console, and CONSOLE_GetView copies a snapshot for drawing. An entered line is handed to
 * COMMAND_QueueCommands, so it runs at the next COMMAND_Tick rather than during the key press.
 */
#include "core/console.h"

#include "core/command.h"
#include "core/controls.h"
#include "core/cvar.h"
#include "core/game.h"
#include "core/input.h"
#include "core/map_state.h"
#include "core/renderer.h"
#include "core/text.h"

#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

// The keys the console edits with (keyboard codes) and the characters it
// reads.
enum ConsoleKey : uint16_t {
    // Compared with the code of pressed and held key events.
    CONSOLEKEY_TAB = 15,
    CONSOLEKEY_HOME = 199,
    CONSOLEKEY_UP = 200,
    CONSOLEKEY_PAGEUP = 201,
    CONSOLEKEY_LEFT = 203,
    CONSOLEKEY_RIGHT = 205,
    CONSOLEKEY_END = 207,
    CONSOLEKEY_DOWN = 208,
    CONSOLEKEY_PAGEDOWN = 209,
    CONSOLEKEY_DELETE = 211,
};
// Compared with the code of character events; backquote and tilde open and close the console.
enum ConsoleChar : uint16_t {
    CONSOLECHAR_BACKSPACE = 8,
    CONSOLECHAR_TAB = 9,
    CONSOLECHAR_ENTER = 13,
    CONSOLECHAR_ESCAPE = 27,
    CONSOLECHAR_BACKQUOTE = 96,
    CONSOLECHAR_TILDE = 126,
};

static ConsoleHooks console_hooks;

// Guarded: printed from any thread.
static std::mutex console_lock;
// At most CONSOLE_LOG_LINES lines, each with its print level in value; in console_notify, value is
// instead the tick at which the line expires.
static std::deque<ConsoleLine> console_log;
static std::deque<ConsoleLine> console_notify;
// Which level's lines the view shows; Tab on an empty input cycles it 0, 1, 2, 0.
static uint32_t console_viewLevel;
// Lines of the view level scrolled away: new output on the page shown
// brings the view back down to it.
static uint32_t console_scroll;

// Main thread only.
static uint32_t console_state;
// How far the console has slid down, from rect.top up to about half the screen.
static int32_t console_offset;
// Equal to the history's size when past the newest line.
static uint32_t console_historyIndex;
static uint32_t console_completionIndex;
// Byte index into console_input, from 0 to its length.
static uint32_t console_cursor;
static char console_input[CONSOLE_LINE_SIZE];
static std::vector<std::string> console_history;
static std::vector<std::string> console_completions;

void CONSOLE_SetHooks(const ConsoleHooks& hooks)
{
    console_hooks = hooks;
}

void CONSOLE_Construct()
{
    console_state = CONSOLESTATE_CLOSED;
    console_offset = 0;
    // Past the newest entry, so the first Up loads the latest line; the history itself survives.
    console_historyIndex = uint32_t(console_history.size());
    console_completionIndex = 0;
    console_cursor = 0;
    std::lock_guard lock(console_lock);
    console_viewLevel = 0;
    console_scroll = 0;
}

void CONSOLE_Destruct()
{
    std::lock_guard lock(console_lock);
    console_log.clear();
}

uint32_t CONSOLE_GetState()
{
    return console_state;
}

void CONSOLE_Close()
{
    console_state = CONSOLESTATE_CLOSED;
    console_offset = 0;
}

// Adds a notify line; the oldest goes when more than four are shown. The
// caller holds the lock.
static void console_AddNotify(const char* text)
{
    ConsoleLine& line = console_notify.emplace_back();
    line.value = GAME_GetTicks() + CONSOLE_NOTIFY_TICKS;
    TEXT_Copy(line.text, text);
    if (console_notify.size() > CONSOLE_NOTIFY_LINES)
        console_notify.pop_front();
}

void CONSOLE_Printf(int level, const char* format, ...)
{
    char text[CONSOLE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    // Level 1 also goes to the HUD hook, called before the lock is taken.
    if (level == 1 && console_hooks.showHudMessage)
        console_hooks.showHudMessage(text);
    std::lock_guard lock(console_lock);
    // Levels 0 and 1 stay off the notify lines; level 3 is a notify line only and never enters the
    // log.
    if (level != 0 && level != 1)
        console_AddNotify(text);
    if (level == 3)
        return;
    if (console_log.size() >= CONSOLE_LOG_LINES)
        console_log.pop_front();
    ConsoleLine& line = console_log.emplace_back();
    line.value = uint32_t(level);
    TEXT_Copy(line.text, text);
    // A general message shows the page it went to.
    if (level == 2)
        console_viewLevel = 2;
    // Only new output on the page being shown brings the view back down; a level 2 print while
    // page 0 is shown switches to page 2 and resets the scroll.
    if (line.value == console_viewLevel)
        console_scroll = 0;
}

void CONSOLE_PrintNotify(const char* format, ...)
{
    char text[CONSOLE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    std::lock_guard lock(console_lock);
    console_AddNotify(text);
}

// The screen rectangle that the console slides over; empty without a
// renderer.
static ScreenRect console_ScreenRect()
{
    const ScreenRect* screen = RENDERER_GetScreenRect();
    return screen ? *screen : ScreenRect{};
}

void CONSOLE_Tick()
{
    {
        const uint32_t now = GAME_GetTicks();
        std::lock_guard lock(console_lock);
        while (!console_notify.empty() && now >= console_notify.front().value)
            console_notify.pop_front();
    }
    // Half the screen in 30 ticks.
    const ScreenRect rect = console_ScreenRect();
    // With a 600-pixel screen the step is 10, so opening stops at offset 300 after 30 ticks.
    // Without a renderer the rectangle is all zero and the console snaps open or shut in one tick.
    const int32_t step = (rect.bottom - rect.top) / 60;
    if (console_state == CONSOLESTATE_OPENING) {
        console_offset += step;
        if (console_offset >= (rect.top + rect.bottom) / 2)
            console_state = CONSOLESTATE_OPEN;
    } else if (console_state == CONSOLESTATE_CLOSING) {
        console_offset -= step;
        if (console_offset <= rect.top)
            console_state = CONSOLESTATE_CLOSED;
    }
    // Closing can step below the top; the offset is held there.
    if (console_offset < rect.top)
        console_offset = rect.top;
}

static void console_SetInput(const char* text)
{
    TEXT_Copy(console_input, text);
    console_cursor = uint32_t(strlen(console_input));
}

// Loads the history line at the history index; past the newest, an empty
// input.
static void console_LoadHistoryLine()
{
    console_SetInput(console_historyIndex < console_history.size() ? console_history[console_historyIndex].c_str() : "");
}

static void console_Complete()
{
    // Tab on an empty line switches pages instead of completing.
    if (!console_input[0]) {
        std::lock_guard lock(console_lock);
        console_viewLevel = (console_viewLevel + 1) % 3;
        console_scroll = 0;
        return;
    }
    // Candidates are gathered once per run of Tabs from the prefix typed before the first Tab
    // (commands, then variables, then controls); later Tabs reuse the list although the input has
    // changed.
    if (console_completions.empty()) {
        COMMAND_GetMatchingCommands(console_input, console_completions);
        CVAR_GetMatchingNames(console_input, console_completions);
        CONTROLS_GetMatchingNames(console_input, console_completions);
        if (console_completions.size() >= 2)
            for (const std::string& candidate : console_completions)
                CONSOLE_Printf(2, "%s\n", candidate.c_str());
    }
    if (console_completions.empty())
        return;
    console_SetInput(console_completions[console_completionIndex].c_str());
    // Wraps: with three candidates, successive Tabs load 0, 1, 2, 0.
    console_completionIndex = uint32_t((console_completionIndex + 1) % console_completions.size());
}

static void console_Enter()
{
    // An empty line is neither run nor kept in the history.
    if (!console_input[0])
        return;
    COMMAND_QueueCommands(console_input);
    console_history.emplace_back(console_input);
    console_historyIndex = uint32_t(console_history.size());
    console_input[0] = 0;
    console_cursor = 0;
}

static void console_HandleKey(uint16_t code)
{
    const uint32_t length = uint32_t(strlen(console_input));
    switch (code) {
    case CONSOLEKEY_HOME:
        console_cursor = 0;
        break;
    case CONSOLEKEY_END:
        console_cursor = length;
        break;
    case CONSOLEKEY_LEFT:
        if (console_cursor > 0)
            --console_cursor;
        break;
    case CONSOLEKEY_RIGHT:
        if (console_cursor < length)
            ++console_cursor;
        break;
    case CONSOLEKEY_DELETE:
        if (console_cursor < length)
            memmove(console_input + console_cursor, console_input + console_cursor + 1, length - console_cursor);
        break;
    case CONSOLEKEY_UP:
        // Nothing to go back to: the typed line stays.
        if (console_historyIndex > 0) {
            --console_historyIndex;
            console_LoadHistoryLine();
        }
        break;
    case CONSOLEKEY_DOWN:
        // Past the newest line, Down loads an empty input, so the typed line is dropped.
        if (console_historyIndex < console_history.size())
            ++console_historyIndex;
        console_LoadHistoryLine();
        break;
    case CONSOLEKEY_PAGEUP: {
        std::lock_guard lock(console_lock);
        // Bounded by the whole log's size, whatever the number of lines on the page shown.
        if (console_scroll < console_log.size())
            ++console_scroll;
        break;
    }
    case CONSOLEKEY_PAGEDOWN: {
        std::lock_guard lock(console_lock);
        if (console_scroll > 0)
            --console_scroll;
        break;
    }
    default:
        break;
    }
}

static void console_HandleCharacter(uint16_t code)
{
    const uint32_t length = uint32_t(strlen(console_input));
    switch (code) {
    case CONSOLECHAR_BACKSPACE:
        if (console_cursor > 0) {
            --console_cursor;
            memmove(console_input + console_cursor, console_input + console_cursor + 1, length - console_cursor);
        }
        break;
    case CONSOLECHAR_ENTER:
        console_Enter();
        break;
    case CONSOLECHAR_TAB:
        console_Complete();
        break;
    case 0:
    case CONSOLECHAR_ESCAPE:
    case CONSOLECHAR_BACKQUOTE:
    case CONSOLECHAR_TILDE:
        break;
    default:
        // Needs room for one more byte and the terminator; the move shifts the tail and its
        // terminator right before the character, taken as its low byte, goes in.
        if (length < CONSOLE_LINE_SIZE - 1) {
            memmove(console_input + console_cursor + 1, console_input + console_cursor, length - console_cursor + 1);
            console_input[console_cursor] = char(uint8_t(code));
            ++console_cursor;
        }
        break;
    }
}

static bool console_IsToggle(const InputEvent& event)
{
    return event.type == INPUTEVENT_CHARACTER && (event.code == CONSOLECHAR_BACKQUOTE || event.code == CONSOLECHAR_TILDE);
}

bool CONSOLE_HandleInput(const InputEvent& event)
{
    switch (console_state) {
    case CONSOLESTATE_CLOSED: {
        // While closed only the toggle is taken; every other event goes on to the game.
        if (!console_IsToggle(event))
            return false;
        // Not while a map load starts or runs.
        const uint32_t mapState = MAPSTATE_Get();
        // During a map load the toggle is swallowed without opening the console.
        if (mapState == MAPSTATE_THREAD_RUNNING || mapState == MAPSTATE_THREAD_DONE)
            return true;
        // Released first so no game button stays down while the console takes the keys.
        CONTROLS_ReleaseAll();
        console_state = CONSOLESTATE_OPENING;
        return true;
    }
    case CONSOLESTATE_CLOSING:
        // While sliding shut every event goes to the game.
        return false;
    case CONSOLESTATE_OPEN:
    case CONSOLESTATE_OPENING:
        // The key that opened the console closes it, also while it still
        // slides down: a player who presses it again at once means to close
        // it, and the keys after it are the game's.
        if (console_IsToggle(event)) {
            console_state = CONSOLESTATE_CLOSING;
            return true;
        }
        break;
    default:
        break;
    }
    const bool character = event.type == INPUTEVENT_CHARACTER;
    // Other event types, such as releases, are swallowed while the console is open.
    if (!character && event.type != INPUTEVENT_PRESSED && event.type != INPUTEVENT_HELD)
        return true;
    // The Tab key arrives twice, as its character and then as its key press;
    // neither may end the completion that the other one continues.
    const bool tab = character ? event.code == CONSOLECHAR_TAB : event.code == CONSOLEKEY_TAB;
    if (!tab) {
        console_completions.clear();
        console_completionIndex = 0;
    }
    if (character)
        console_HandleCharacter(event.code);
    else
        console_HandleKey(event.code);
    return true;
}

void CONSOLE_GetView(ConsoleView& view)
{
    view.state = console_state;
    view.offset = console_offset;
    view.cursor = console_cursor;
    // The input is copied without the lock: only the main thread changes it.
    TEXT_Copy(view.input, console_input);
    view.notify.clear();
    view.lines.clear();
    std::lock_guard lock(console_lock);
    view.notify.assign(console_notify.begin(), console_notify.end());
    if (console_state == CONSOLESTATE_CLOSED)
        return;
    // Lines go out newest first, only those of the page shown, after skipping console_scroll of
    // them; with a scroll of 2 the third-newest line of that page comes first.
    uint32_t skipped = 0;
    for (auto line = console_log.rbegin(); line != console_log.rend(); ++line) {
        if (line->value != console_viewLevel)
            continue;
        if (skipped < console_scroll) {
            ++skipped;
            continue;
        }
        view.lines.push_back(*line);
    }
}

bool CONSOLE_GetLogLine(int age, char (&line)[CONSOLE_LINE_SIZE])
{
    std::lock_guard lock(console_lock);
    // Age 0 is the newest line, of any level.
    if (age < 0 || size_t(age) >= console_log.size())
        return false;
    TEXT_Copy(line, console_log[console_log.size() - 1 - size_t(age)].text);
    return true;
}

int CONSOLE_GetNumLogLines()
{
    std::lock_guard lock(console_lock);
    return int(console_log.size());
}

uint32_t CONSOLE_GetViewLevel()
{
    std::lock_guard lock(console_lock);
    return console_viewLevel;
}

void CONSOLE_Clear()
{
    {
        std::lock_guard lock(console_lock);
        console_log.clear();
        console_notify.clear();
        console_viewLevel = 0;
    }
    console_history.clear();
    console_completions.clear();
    console_input[0] = 0;
    // Resets the open state, cursor and scroll; with the history emptied, the history index
    // becomes 0.
    CONSOLE_Construct();
}
