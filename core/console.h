// The in-game console and the game's print call.
//
// CONSOLE_Printf prints by level: 0 the console log only; 1 also a HUD
// message; 2 the log and the notify area at the top of the screen (the level
// of nearly every engine message); 3 the notify area only. Texts are cut at
// 255 characters. The log keeps the newest 128 lines, the notify area 4.
//
// The console slides down over the game when the backquote or tilde is
// typed, shows the log one level at a time, edits one input line with
// history and Tab completion, and queues the entered line as console
// commands. Its drawing is the game program's (programs/quarn/console_draw.h),
// which reads what to show through CONSOLE_GetView.
//
// The map loading thread prints while the main thread prints, ticks and
// draws: the log, the notify lines, the view level and the scroll are
// guarded. All else is main-thread state. New output on the page shown
// scrolls the view back down to it, as a terminal does.
#pragma once

#include <cstdint>
#include <vector>

struct InputEvent;

constexpr int CONSOLE_LINE_SIZE = 256;
constexpr int CONSOLE_LOG_LINES = 128;
constexpr int CONSOLE_NOTIFY_LINES = 4;
// A notify line shows for 3 seconds.
constexpr uint32_t CONSOLE_NOTIFY_TICKS = 180;

enum ConsoleState : uint32_t {
    CONSOLESTATE_CLOSED = 0,
    CONSOLESTATE_OPEN = 1,
    CONSOLESTATE_CLOSING = 2,
    CONSOLESTATE_OPENING = 3,
};

// One log line (value: its level) or notify line (value: the game tick at
// which it expires).
struct ConsoleLine {
    uint32_t value;
    char text[CONSOLE_LINE_SIZE];
};

// What the console asks of the modules above the engine core; the game
// program's start-up installs them. A real boundary: the HUD is in the game
// library, which links the core, not the other way round. Null answers as
// if that module had nothing to say (no HUD).
struct ConsoleHooks {
    // Level-1 prints also show in the HUD's message slot for console lines.
    void (*showHudMessage)(const char* text) = nullptr;
};

void CONSOLE_SetHooks(const ConsoleHooks& hooks);

// Start-up: closed, at the top, view level 0. The log, notify lines and
// history are kept.
void CONSOLE_Construct();
// Shutdown: empties the log.
void CONSOLE_Destruct();
uint32_t CONSOLE_GetState();
// Closed and at the top at once. Nothing in play calls it: only the
// console's own key closes it. A command typed at the console that changes
// the map or the screen (a map, a saved game, a replay, the credits) leaves
// it open over the new screen, as any other command does; closed behind the
// player's back, the key he then strikes to close it would open it again
// and take the keys after it into its line.
void CONSOLE_Close();

void CONSOLE_Printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A notify line only.
void CONSOLE_PrintNotify(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Game step: notify lines expire, the console slides.
void CONSOLE_Tick();
// Offered every input event by the input step; true when it consumes it.
bool CONSOLE_HandleInput(const InputEvent& event);

// What the draw step shows, copied under the lock.
struct ConsoleView {
    uint32_t state = CONSOLESTATE_CLOSED;
    int32_t offset = 0; // pixels from the screen's top to the console's lower edge
    uint32_t cursor = 0;
    char input[CONSOLE_LINE_SIZE] = {};
    std::vector<ConsoleLine> notify; // oldest first
    // The log lines of the view level, newest first, without those scrolled
    // away (filled only while the console shows).
    std::vector<ConsoleLine> lines;
};
void CONSOLE_GetView(ConsoleView& view);

// The newest log line (0) and older ones (1, 2, ...) of every level; false
// past the log. Copies, so that the answer stays valid while other threads
// print.
bool CONSOLE_GetLogLine(int age, char (&line)[CONSOLE_LINE_SIZE]);
int CONSOLE_GetNumLogLines();
uint32_t CONSOLE_GetViewLevel();
// Empties the log, the notify lines, the history and the input (tests).
void CONSOLE_Clear();
