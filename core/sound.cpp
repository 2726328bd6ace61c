/*
 * Fronts one sound object created through an installed hook and held in sound_sound; every
 * forwarder checks that pointer, so with no object the calls do nothing or answer null, false,
 * zero or -1. SOUND_Construct attaches the variable callbacks, reads the music definitions,
 * creates and precaches the object and starts a thread that calls its ThreadTick. SOUND_Update,
 * once per game step, runs the object's Update and steps the two fade records. SOUND_Destruct must
 * stop and join that thread before deleting the object, since the thread calls into it. The
 * variable callbacks clamp each value and push it to the object.
 */
#include "core/sound.h"

#include "core/args.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/definition_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/parser.h"
#include "core/text.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

static SoundHooks sound_hooks;
static CSound* sound_sound;
static SoundFade sound_fades[2];
static std::vector<MusicDefinition> sound_musicDefinitions;

// The sound thread and the request that ends it. The request is guarded so
// that a shutdown never waits out a whole sleep.
static std::thread sound_thread;
static std::mutex sound_threadLock;
static std::condition_variable sound_threadWake;
// Read and written only while sound_threadLock is held, so the thread's wait cannot miss the
// shutdown signal.
static bool sound_threadEnd;

// The reverb presets' lines, printed when snd_reverbpreset changes.
static const char* const sound_REVERB_PRESET_LINES[31] = {
    "%d: Default",      "%d: Generic",    "%d: Padded cell",      "%d: Room",         "%d: Bathroom",
    "%d: Living room",  "%d: Stone room", "%d: Auditorium",       "%d: Concert hall", "%d: Cave",
    "%d: Arena",        "%d: Hangar",     "%d: Carpeted Hallway", "%d: Hallway",      "%d: Stone corridor",
    "%d: Alley",        "%d: Forest",     "%d: City",             "%d: Mountains",    "%d: Quarry",
    "%d: Plain",        "%d: Parking lot", "%d: Sewer pipe",      "%d: Under water",  "%d: Small room",
    "%d: Medium room",  "%d: Large room", "%d: Medium hall",      "%d: Large hall",   "%d: Plate",
    "%d: NONE",
};

void SOUND_SetHooks(const SoundHooks& hooks)
{
    sound_hooks = hooks;
}

const SoundHooks& SOUND_GetHooks()
{
    return sound_hooks;
}

CSound* SOUND_GetSound()
{
    return sound_sound;
}

// ---------------------------------------------------------------------------
// Music definitions

static MusicDefinition sound_musicRecord;

static void sound_MusicProperty(const char* key, const char* fileName)
{
    static const char* const reader = "sound_ParseMusic";
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in music definition for property \"%s\" in file \"%s\"!\n",
                              reader, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(sound_musicRecord.name, value);
    else if (TEXT_EqualNoCase(key, "intro"))
        TEXT_Copy(sound_musicRecord.intro, value);
    else if (TEXT_EqualNoCase(key, "body"))
        TEXT_Copy(sound_musicRecord.body, value);
    else
        ERROR_FatalError("%s: Unknown property \"%s\" in music definition in file \"%s\"!\n", reader, key, fileName);
}

// The "clearmusic" keyword empties the definitions read so far; each record starts zeroed, so an
// absent intro stays the empty string.
static void sound_ParseMusic(const char* fileName)
{
    static const DefinitionRecordReader reader = {
        "clearmusic",
        [] { sound_musicDefinitions.clear(); },
        [] { sound_musicRecord = MusicDefinition{}; },
        sound_MusicProperty,
        [] { sound_musicDefinitions.push_back(sound_musicRecord); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

// Returns a pointer into the vector, so it is valid only until the next definition is appended or
// the list is cleared.
const MusicDefinition* SOUND_FindMusicDefinition(const char* name)
{
    for (const MusicDefinition& definition : sound_musicDefinitions)
        if (TEXT_EqualNoCase(definition.name, name))
            return &definition;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Console variables

template <class Var, class T> static void sound_Clamp(Var& var, T low, T high)
{
    // Works for both float and integer variables; a volume set to 1.5 is stored back as 1.0, and
    // -3 as 0.
    const T value = var.GetValue();
    var.SetValue(value < low ? low : value > high ? high : value);
}

static void sound_VolumeChanged(CCVar* var)
{
    sound_Clamp(*static_cast<CFloatCVar*>(var), 0.0f, 1.0f);
}

static void sound_OptimizeForChanged(CCVar*)
{
    // The clamp leaves 0 or 1; 1 selects preset 12 (Carpeted Hallway), 0 selects preset 19
    // (Quarry).
    sound_Clamp(snd_optimizefor, 0, 1);
    // The preset's own callback (and its console line) does not run; the
    // reverb takes the new preset at once, so that the player hears what he
    // chose in the menu without waiting for the next start.
    snd_reverbpreset.SetValue(snd_optimizefor.GetValue() == 1 ? 12 : 19);
    SOUND_UpdateReverb();
}

void SOUND_ReverbPresetChanged(CCVar*)
{
    // The clamp to 0-30 keeps the preset a valid index into the 31 lines of
    // sound_REVERB_PRESET_LINES; 40 becomes 30, which prints "30: NONE".
    sound_Clamp(snd_reverbpreset, 0, 30);
    const int32_t preset = snd_reverbpreset.GetValue();
    CONSOLE_Printf(2, sound_REVERB_PRESET_LINES[preset], preset);
    SOUND_UpdateReverb();
}

void SOUND_ReverbMixChanged(CCVar*)
{
    sound_Clamp(snd_reverb_wetdrymix, 0.0f, 1.0f);
    SOUND_UpdateReverb();
}

void SOUND_EchoChanged(CCVar* var)
{
    sound_Clamp(*static_cast<CFloatCVar*>(var), 0.0f, 1.0f);
    SOUND_UpdateEcho();
}

void SOUND_EchoDelayChanged(CCVar*)
{
    // The echo delay is held between 1 and 2000; 0 becomes 1.
    sound_Clamp(snd_echo_delay, 1.0f, 2000.0f);
    SOUND_UpdateEcho();
}

static void sound_AttachCallbacks()
{
    // Both volume variables share one callback, which clamps whichever variable changed; the echo
    // mix and feedback share one the same way.
    snd_sfxvolume.SetChangeCallback(sound_VolumeChanged);
    snd_musicvolume.SetChangeCallback(sound_VolumeChanged);
    snd_optimizefor.SetChangeCallback(sound_OptimizeForChanged);
    snd_reverbpreset.SetChangeCallback(SOUND_ReverbPresetChanged);
    snd_reverb_wetdrymix.SetChangeCallback(SOUND_ReverbMixChanged);
    snd_echo_wetdrymix.SetChangeCallback(SOUND_EchoChanged);
    snd_echo_feedback.SetChangeCallback(SOUND_EchoChanged);
    snd_echo_delay.SetChangeCallback(SOUND_EchoDelayChanged);
}

// ---------------------------------------------------------------------------
// Start-up, the sound thread, shutdown

// The sound thread: the music streaming every 20 ms until shutdown asks it
// to end. An error raised in it is handed to the main thread.
static void sound_UpdateThread()
{
    // Below normal priority, as far as the system lets us.
    setpriority(PRIO_PROCESS, gettid(), 5);
    ERROR_RunWorker([] {
        std::unique_lock lock(sound_threadLock);
        // The lock is released around ThreadTick so that shutdown can set the end flag while a
        // tick runs. wait_for with the predicate returns at once when the flag is already set or
        // when SOUND_Destruct notifies, rather than sleeping the full 20 ms.
        while (!sound_threadEnd) {
            lock.unlock();
            sound_sound->ThreadTick();
            lock.lock();
            sound_threadWake.wait_for(lock, std::chrono::milliseconds(20), [] { return sound_threadEnd; });
        }
    });
}

void SOUND_Construct()
{
    // Callbacks are attached even with -nosound, so the variables are still clamped when no sound
    // object exists.
    sound_AttachCallbacks();
    if (ARGS_ArgExists("-nosound"))
        return;
    DEFINITION_ReadFolder("musicdef", sound_ParseMusic);
    // A missing creation hook is fatal, but a hook that answers null is not: the game then runs
    // without sound, and no thread starts.
    if (!sound_hooks.createSound)
        ERROR_FatalError("%s: Failed to initialize the sound module!", "SOUND_Construct");
    sound_sound = sound_hooks.createSound();
    if (sound_sound)
        sound_sound->Precache();
    sound_fades[0] = sound_fades[1] = SoundFade{};
    if (!sound_sound)
        return;
    // The end flag is reset before the thread starts, so a start after an earlier shutdown does
    // not stop at once.
    sound_threadEnd = false;
    sound_thread = std::thread(sound_UpdateThread);
}

void SOUND_Destruct()
{
    // The thread exists only when a sound object was created, hence the joinable test. Setting the
    // flag under the lock, notifying, then joining before the delete keeps the thread from calling
    // ThreadTick on a freed object.
    if (sound_thread.joinable()) {
        {
            std::lock_guard lock(sound_threadLock);
            sound_threadEnd = true;
        }
        sound_threadWake.notify_all();
        sound_thread.join();
    }
    delete sound_sound;
    sound_sound = nullptr;
    sound_musicDefinitions.clear();
}

void SOUND_Update()
{
    if (!sound_sound)
        return;
    sound_sound->Update();
    for (SoundFade& fade : sound_fades) {
        switch (fade.kind) {
        // Each update adds one tick until elapsed reaches duration, and the next update ends the
        // fade: kind 1 goes to 0, kind 2 goes to the silent hold 3. With duration 3, elapsed goes
        // 0, 1, 2, 3, and the kind changes on the fourth update after the start.
        case 1:
        case 2:
            if (fade.elapsed == fade.duration)
                fade.kind = fade.kind == 1 ? 0 : 3;
            else
                ++fade.elapsed;
            break;
        // A fade-in (4) ends the same way, returning to kind 0.
        case 4:
            if (fade.elapsed == fade.duration)
                fade.kind = 0;
            else
                ++fade.elapsed;
            break;
        // Kinds 0 and 3 stay as they are until a new fade starts.
        default:
            break;
        }
    }
}

void SOUND_StartFade(int channel, uint32_t kind, uint8_t flag, uint32_t duration)
{
    // Channels other than 0 and 1 are ignored, so a bad channel never writes past sound_fades.
    if (channel < 0 || channel > 1)
        return;
    sound_fades[channel] = SoundFade{kind, flag, 0, duration};
}

const SoundFade& SOUND_GetFade(int channel)
{
    // The channel is masked rather than checked, so any value reads one of the two records: 3
    // reads channel 1, and 2 reads channel 0.
    return sound_fades[channel & 1];
}

// ---------------------------------------------------------------------------
// Forwarders

void SOUND_LoadMusicFile(const char* name)
{
    if (sound_sound)
        sound_sound->LoadMusicFile(name);
}

void SOUND_UnloadMusic(const char* name)
{
    if (sound_sound)
        sound_sound->UnloadMusicFile(name);
}

const char* SOUND_GetMusicName()
{
    return sound_sound ? sound_sound->GetCurrentMusic() : nullptr;
}

uint8_t SOUND_GetMusicFlag()
{
    return sound_sound ? uint8_t(sound_sound->IsMusicLooping()) : 0;
}

void SOUND_PlaySoundEffect(const char* name, CObject* emitter, float volume, uint32_t flags, uint32_t channel,
                           uint32_t group, uint32_t start)
{
    if (sound_sound)
        sound_sound->PlaySoundEffect(name, emitter, volume, flags, channel, group, start);
}

void SOUND_StopSounds(CObject* emitter, bool looping, uint32_t channel)
{
    if (sound_sound)
        sound_sound->StopSounds(emitter, looping, channel);
}

bool SOUND_PlayMusic(const char* name, uint8_t loop, uint32_t group)
{
    // The byte loop flag becomes a bool, so any nonzero value loops; without sound the answer is
    // false.
    return sound_sound ? sound_sound->PlayMusic(name, loop != 0, group) : false;
}

void SOUND_StopMusic()
{
    if (sound_sound)
        sound_sound->StopMusic();
}

void SOUND_StopAllSounds()
{
    if (sound_sound)
        sound_sound->StopObjectSounds();
}

void SOUND_RemoveObject(CObject* object)
{
    if (sound_sound)
        sound_sound->RemoveObjectSounds(object);
}

void SOUND_UpdateReverb()
{
    if (sound_sound)
        sound_sound->UpdateReverbParameters();
}

void SOUND_UpdateEcho()
{
    if (sound_sound)
        sound_sound->UpdateEchoParameters();
}

int32_t SOUND_GetSoundLength(const char* name)
{
    return sound_sound ? sound_sound->GetSoundEffectDuration(name) : -1;
}

void SOUND_GetEmitterSounds(CObject* emitter, std::vector<EmitterSound>& sounds)
{
    // The list is emptied even when nothing is appended, so without sound or without an emitter
    // the caller gets an empty list.
    sounds.clear();
    if (sound_sound && emitter)
        sound_sound->GetEmitterSounds(emitter, sounds);
}

void SOUND_SaveSounds(CMemoryFile& stream)
{
    if (sound_sound)
        sound_sound->SaveSounds(stream);
}

void SOUND_LoadSounds(CMemoryFile& stream)
{
    if (sound_sound)
        sound_sound->LoadSounds(stream);
}
