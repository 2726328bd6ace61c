// In-game console print. Level 0: console log only; 1: also a HUD message;
// 2: console log and the notify area; 3: notify area only. Texts are cut at
// 255 characters.
#pragma once

constexpr int CONSOLE_LINE_SIZE = 256;

void CONSOLE_Printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The newest log line (0) and older ones (1, 2, ...), or null past the log.
// Copies into the caller's buffer so that the answer stays valid while other
// threads print.
bool CONSOLE_GetLogLine(int age, char (&line)[CONSOLE_LINE_SIZE]);
