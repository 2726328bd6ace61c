/*
 * Swaps the sound front end's device for one that only records the names of the effects and music
 * asked for, in lists shared by every Hearing. The constructor installs a creation hook and
 * rebuilds the front end. The destructor shuts the front end down before restoring the saved
 * hooks.
 */
#include "tests/support/hearing_sound.h"

namespace {

std::vector<std::string> hearing_effects, hearing_music;

class CHearingSound : public CSound {
public:
    void PlaySoundEffect(const char* name, CObject*, float, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        // A null name is kept as an empty string, so each call adds exactly one entry.
        hearing_effects.push_back(name ? name : "");
    }
    bool PlayMusic(const char* name, bool, uint32_t) override
    {
        hearing_music.push_back(name ? name : "");
        return true;
    }
};

} // namespace

Hearing::Hearing() : m_hooks(SOUND_GetHooks())
{
    // A sound device already there (and its thread) goes first.
    if (SOUND_GetSound())
        SOUND_Destruct();
    SoundHooks hooks = m_hooks;
    hooks.createSound = []() -> CSound* { return new CHearingSound; };
    SOUND_SetHooks(hooks);
    // Construction now builds a CHearingSound through the hook.
    SOUND_Construct();
    Clear();
}

Hearing::~Hearing()
{
    SOUND_Destruct();
    SOUND_SetHooks(m_hooks);
    Clear();
}

const std::vector<std::string>& Hearing::Effects()
{
    return hearing_effects;
}

const std::vector<std::string>& Hearing::Music()
{
    return hearing_music;
}

void Hearing::Clear()
{
    hearing_effects.clear();
    hearing_music.clear();
}
