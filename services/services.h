// The start and end of the local services layer, in place of an online
// client's: it needs no running client, and its start fails only when its
// folder under the user data folder cannot be made.
//
// Once started there is one local user, always logged on, with a stable
// 64-bit id and the login name as persona name. The layer keeps its files
// in the game's user folder, whichever program starts it: remote storage in
// "remote", shared content in "content", achievements in "stats.txt",
// leaderboards in "leaderboards.db" and the Workshop item store in
// "workshop_items".
#pragma once

#include <cstdint>

// Finds the user data folder, makes the layer's folders in it and starts
// its worker.
bool SERVICES_Init();
// Lets the worker finish what is queued (a stats store at shutdown is not
// lost) and stops it; the user is no longer logged on.
void SERVICES_Shutdown();

// The user data folder: "Quarn" under $APPDATA if set, else under
// $XDG_DATA_HOME, else under ~/.local/share; absolute and ending with '/'.
// False when none of them is set.
bool SERVICES_GetUserFolder(char (&folder)[260]);
// The same with a program's own folder name in place of "Quarn" (the
// editor keeps its files in "QuarnEd").
bool SERVICES_GetProgramFolder(const char* program, char (&folder)[260]);

// The local user, between SERVICES_Init and SERVICES_Shutdown.
bool SERVICES_IsLoggedOn();
uint64_t SERVICES_GetUserId();
const char* SERVICES_GetPersonaName();
// The persona name of a user seen in downloaded leaderboard entries (the
// local user's own); "" for a user never seen.
const char* SERVICES_GetFriendPersonaName(uint64_t user);
// The game's application id.
constexpr uint32_t SERVICES_APP_ID = 0x51524E;
uint32_t SERVICES_GetAppId();
// In place of an online client's overlay, which this layer does not have.
// "achievements" opens the achievements page: the game draws it over its
// current screen while SERVICES_IsOverlayPageOpen says so, and closes it with
// SERVICES_CloseOverlay. "workshop" opens the local Workshop item store's
// folder (made when missing) on the desktop with xdg-open; without a desktop
// (neither DISPLAY nor WAYLAND_DISPLAY set), or when xdg-open cannot be
// started, it answers why, and the game says where the folder is.
enum ServiceOverlay {
    SERVICEOVERLAY_OPENED,
    SERVICEOVERLAY_NODESKTOP,
    SERVICEOVERLAY_NOOPENER,
    SERVICEOVERLAY_UNKNOWNPAGE,
};
ServiceOverlay SERVICES_ActivateOverlay(const char* page);
bool SERVICES_IsOverlayPageOpen(const char* page);
void SERVICES_CloseOverlay();
// The local Workshop item store's folder; empty before SERVICES_Init.
void SERVICES_GetWorkshopFolder(char (&folder)[260]);
