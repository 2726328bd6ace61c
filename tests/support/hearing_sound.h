// A sound device for in-process tests that keeps what the game asked it to
// play: the names of the sound effects and of the music, in order. Installed
// through the sound front end's hooks (in place of any sound device there)
// for the life of a Hearing, which puts the hooks back and shuts the front
// end down at its end.
#pragma once

#include "core/sound.h"

#include <string>
#include <vector>

class Hearing {
public:
    Hearing();
    ~Hearing();
    Hearing(const Hearing&) = delete;
    Hearing& operator=(const Hearing&) = delete;

    // What was played since the start or the last Clear.
    static const std::vector<std::string>& Effects();
    static const std::vector<std::string>& Music();
    static void Clear();

private:
    SoundHooks m_hooks;
};
