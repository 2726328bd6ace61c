// The front end's services as the gameplay code calls them: through the
// script runtimes' seam (script/runtime/script_access.h), which the game
// program lends at start-up; an entry that nobody lent does nothing (a test
// without a front end, a tool), as the map module's hooks do.
#pragma once

#include "script/runtime/script_access.h"

template <class Entry, class... Args> inline void GAME_Service(Entry entry, Args... args)
{
    if (entry)
        entry(args...);
}
