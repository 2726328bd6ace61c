/*
 * Finds the per-user data folder from environment variables and, at start, points remote storage
 * at the "remote" folder inside it; shutdown has nothing to undo.
 */
#include "platform/services/services.h"

#include "platform/services/remote_storage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

bool SERVICES_GetUserFolder(char (&folder)[260])
{
    return SERVICES_GetProgramFolder("Quarn", folder);
}

bool SERVICES_GetProgramFolder(const char* program, char (&folder)[260])
{
    std::string base;
    if (const char* appdata = getenv("APPDATA"); appdata && appdata[0])
        base = appdata;
    else if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && xdg[0])
        base = xdg;
    else if (const char* home = getenv("HOME"); home && home[0])
        base = std::string(home) + "/.local/share";
    else
        return false;
    std::error_code error;
    if (base[0] != '/')
        base = (fs::current_path(error) / base).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string user = base + "/" + program + "/";
    // The 260-byte buffer must also hold the terminating zero, so a path of 260 characters or more
    // is refused.
    if (user.size() >= sizeof(folder))
        return false;
    memcpy(folder, user.c_str(), user.size() + 1);
    return true;
}

bool SERVICES_Init()
{
    char folder[260];
    if (!SERVICES_GetUserFolder(folder))
        return false;
    // For example, "/home/x/.local/share/Quarn/" becomes "/home/x/.local/share/Quarn/remote".
    return REMOTESTORAGE_SetFolder((std::string(folder) + "remote").c_str());
}

void SERVICES_Shutdown()
{
}
