/*
 * Makes a board name by copying the map name, cutting it at its last dot and adding the mode's
 * suffix when the whole still fits.
 */
#include "game/frontend/board_name.h"

#include "core/console.h"
#include "core/text.h"

#include <cstring>

bool BOARDNAME_Make(const char* mapName, bool timeAttack, char (&out)[BOARDNAME_SIZE])
{
    char cut[BOARDNAME_SIZE];
    TEXT_Copy(cut, mapName);
    // "ruins.map" becomes "ruins", and with the time attack "ruins_TimeAttack".
    if (char* dot = strrchr(cut, '.'))
        *dot = 0;
    const char* suffix = timeAttack ? "_TimeAttack" : "_ScoreAttack";
    out[0] = 0;
    // At or above the field size fails, since the terminator needs the last byte: at most 31
    // characters fit.
    if (strlen(cut) + strlen(suffix) >= sizeof(out)) {
        CONSOLE_Printf(0, "%s: The map %s has no leaderboard: its name is too long.", "BOARDNAME_Make",
                       mapName ? mapName : "");
        return false;
    }
    TEXT_Copy(out, cut);
    TEXT_Append(out, suffix);
    return true;
}
