// The overlay's pages without an overlay program: the achievements page is
// the game's own, open while this layer says so, and the Workshop page is
// the local item store's folder, opened on the desktop.
#include "services/services.h"

#include "services/workshop_store.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

static std::atomic<bool> overlay_achievementsOpen;

static bool overlay_IsPage(const char* page, const char* name)
{
    return page && strcmp(page, name) == 0;
}

static bool overlay_HasDesktop()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

// Starts xdg-open on the path without waiting for it; a thread of its own
// reaps it when it ends. False when it cannot be started.
static bool overlay_OpenOnDesktop(const std::string& path)
{
    char program[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

ServiceOverlay SERVICES_ActivateOverlay(const char* page)
{
    if (overlay_IsPage(page, "achievements")) {
        overlay_achievementsOpen = true;
        return SERVICEOVERLAY_OPENED;
    }
    if (!overlay_IsPage(page, "workshop"))
        return SERVICEOVERLAY_UNKNOWNPAGE;
    const std::string folder = workshopstore_GetFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!overlay_HasDesktop())
        return SERVICEOVERLAY_NODESKTOP;
    return overlay_OpenOnDesktop(folder) ? SERVICEOVERLAY_OPENED : SERVICEOVERLAY_NOOPENER;
}

bool SERVICES_IsOverlayPageOpen(const char* page)
{
    return overlay_IsPage(page, "achievements") && overlay_achievementsOpen;
}

void SERVICES_CloseOverlay()
{
    overlay_achievementsOpen = false;
}

void SERVICES_GetWorkshopFolder(char (&folder)[260])
{
    snprintf(folder, sizeof(folder), "%s", workshopstore_GetFolder().c_str());
}
