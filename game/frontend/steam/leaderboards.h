// Leaderboards: time-attack and score-attack results posted to per-map
// boards with the run's replay attached, the leaderboard menus' entries
// downloaded, and an entry's replay fetched to watch. One chain of requests
// runs at a time; the busy flag tells the menus. Without the service no
// chain starts, and every chain's end, however it ends, clears busy.
#pragma once

#include <cstdint>

void LEADERBOARDS_Construct();
void LEADERBOARDS_Destruct();
bool LEADERBOARDS_IsBusy();
// Shares the replay buffer, finds the board and posts the score (method 1
// keeps the best) with the replay attached. Ignored while busy; a replay
// that cannot be written posts nothing.
void LEADERBOARDS_UploadScore(const char* boardName, int32_t score, int32_t method);
// Finds the board and fills the open leaderboard menu with the entries of
// the request (0 global, 1 around the user, 2 friends) and range.
void LEADERBOARDS_FindAndDownload(const char* boardName, int32_t request, int32_t rangeStart, int32_t rangeEnd);
// The board already found, again (the menu's filter changed).
void LEADERBOARDS_DownloadEntries(int32_t request, int32_t rangeStart, int32_t rangeEnd);
// Fetches an entry's replay into the replay buffer and raises the menus'
// replay-ready flag.
void LEADERBOARDS_DownloadReplay(uint64_t contentHandle);
// Whether the last replay download ended in a replay ready to play.
bool LEADERBOARDS_LastDownloadSucceeded();
