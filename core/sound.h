// The sound front end. The game reaches its sound object (a CWin32Sound
// behind the CSound interface) through one pointer and the SOUND_ functions
// here, which do nothing (answering a neutral value) while no sound object
// exists: with "-nosound", or on a machine without an audio device. The
// module also reads the music definitions, keeps the two fade records that
// the sound object applies, owns the sound variables' change callbacks and
// runs the sound thread, which streams the music every 20 ms.
#pragma once

#include <cstdint>
#include <vector>

class CObject;
class CMemoryFile;

// One sound an emitting object plays, as its saved game keeps it.
struct EmitterSound {
    char name[260];
    float volume;           // the caller's
    uint32_t flags;         // the play flag word
    uint32_t group;         // the priority group
    uint32_t samplesPlayed; // the voice's position since the sound started
};

// The engine's sound interface; the base bodies do nothing.
class CSound {
public:
    virtual ~CSound() = default;
    // Once per game tick (SOUND_Update).
    virtual void Update() {}
    // Once after creation: every wave of "sounds" and every music of
    // "music/precache".
    virtual void Precache() {}
    virtual void LoadSoundEffectFile(const char*) {}
    virtual void UnloadSoundEffect(const char*) {}
    // A music file or a music definition (its intro and body).
    virtual void LoadMusicFile(const char*) {}
    virtual void UnloadMusicFile(const char*) {}
    virtual bool IsMusicLoaded() { return false; }
    // The current music track's name, or null when no music plays.
    virtual const char* GetCurrentMusic() { return nullptr; }
    virtual bool IsMusicLooping() { return false; }
    // name, emitting object or null, volume, play flags (SOUNDFLAG_*),
    // channel 0-7, priority group, start offset in samples.
    virtual void PlaySoundEffect(const char*, CObject*, float, uint32_t, uint32_t, uint32_t, uint32_t) {}
    // Stops the emitter's (or, without one, the channel's) sounds whose loop
    // flag equals the looping argument.
    virtual void StopSounds(CObject*, bool, uint32_t) {}
    // True when it had to load a file to play.
    virtual bool PlayMusic(const char*, bool, uint32_t) { return false; }
    virtual void StopMusic() {}
    virtual void PauseSounds() {}
    virtual void ResumeSounds() {}
    virtual void PauseMusic() {}
    virtual void ResumeMusic() {}
    virtual void UpdateMusicStream() {}
    // The sound thread's work (every 20 ms).
    virtual void ThreadTick() {}
    // Stops every sound of every emitting object.
    virtual void StopObjectSounds() {}
    // Forgets a removed object; its sounds play on unpositioned.
    virtual void RemoveObjectSounds(CObject*) {}
    virtual void UpdateReverbParameters() {}
    virtual void UpdateEchoParameters() {}
    // In 60 Hz ticks; -1 when no effect has that name.
    virtual int32_t GetSoundEffectDuration(const char*) { return -1; }
    virtual void SaveSounds(CMemoryFile&) {}
    virtual void LoadSounds(CMemoryFile&) {}
    // Appends the sounds the emitter plays, oldest first.
    virtual void GetEmitterSounds(CObject*, std::vector<EmitterSound>&) {}
};

// Play flags of SOUND_PlaySoundEffect.
enum SoundFlags : uint32_t {
    SOUNDFLAG_LOOP = 0x1,             // loops forever; never distance-culled
    SOUNDFLAG_STOPLOOPING = 0x2,      // first stops the emitter's (channel's) looping sounds
    SOUNDFLAG_STOPNONLOOPING = 0x4,   // first stops its non-looping sounds
    SOUNDFLAG_NOSENDS = 0x8,          // no reverb or echo
    SOUNDFLAG_NOTPOSITIONED = 0x10,   // no 3D placement
    SOUNDFLAG_KEEPMUSICEQ = 0x20,     // does not hold the music's treble down
    SOUNDFLAG_RANDOMSTART = 0x40,     // starts at a random point
    SOUNDFLAG_NEVERCULLED = 0x80,     // never distance-culled
};

constexpr int SOUND_NUM_CHANNELS = 8;
constexpr uint32_t SOUND_MENU_CHANNEL = 2;
constexpr int SOUND_NUM_GROUPS = 5;

struct MusicDefinition {
    char name[32];
    char intro[260]; // may be empty
    char body[260];
};

// One fade channel (0 the music, 1 the other sounds). Kinds: 0 none; 1 and 2
// fade out (2 then holds silent as 3); 4 fades in. The flag makes a fade
// act on the sound effects too.
struct SoundFade {
    uint32_t kind;
    uint8_t flag;
    uint32_t elapsed;  // ticks
    uint32_t duration; // ticks
};

// A 16.16 fixed-point map position or velocity.
struct SoundVector {
    int32_t x, y, z;
};

// What an emitting object is to the sound code.
enum SoundEmitterKind : uint32_t {
    SOUNDEMITTER_OTHER = 0,      // neither: plays nothing
    SOUNDEMITTER_MAPOBJECT = 1,  // built-in type MapObject and its kinds
    SOUNDEMITTER_FACEACTION = 2, // built-in type FaceActionObject
};

// Where an emitting object is.
struct SoundEmitterPlace {
    SoundVector origin;   // the object's own position (the distance cull)
    SoundVector position; // where it sounds from
    SoundVector velocity; // 16.16 per tick
};

// What the sound code asks of the modules above it (world, gameplay, front
// end, game scripts). A real boundary: the sound front end is in the core
// and the sound library links only the core and the platform (whose console
// and window focus it asks by name), so the game's answers must come up
// through here; and the sound tests run the sound library alone over a
// world of fakes (tests/sound). The game program's start-up
// installs them; a missing hook answers as if its module had nothing to say
// (no map, no camera, line of sight everywhere).
struct SoundHooks {
    // Creates the sound object; null when the machine has no audio device
    // (the game then runs silent).
    CSound* (*createSound)() = nullptr;
    // PLAYER_GetCamera: the camera's position and yaw; false without one.
    bool (*camera)(SoundVector& position, uint32_t& yaw) = nullptr;
    // PLAYER_GetPlayer: the player's velocity (16.16 per tick); false
    // without a player.
    bool (*playerVelocity)(SoundVector& velocity) = nullptr;
    // CObject::IsKindOf with the built-in types MapObject and
    // FaceActionObject.
    SoundEmitterKind (*emitterKind)(CObject* object) = nullptr;
    // Where an emitter is: a map object sounds from its position with half
    // its height (CMapObject::GetHeight) added to y, a face-action object
    // from the centre of its first face's tag group (MAP_GetFaceTagGroup).
    void (*emitterPlace)(CObject* object, SoundEmitterPlace& place) = nullptr;
    // COLLISION_LineOfSight from the camera to the emitter, pass mask 64.
    bool (*lineOfSight)(const SoundVector& from, const SoundVector& to) = nullptr;
    // GAMESCRIPT_SendEvent ("music finished"); always on the main thread.
    void (*sendGameScriptEvent)(const char* name) = nullptr;
    // MENU_IsMenuOpen(true).
    bool (*menuOpen)() = nullptr;
    // QUIT_IsQuitScreenUp.
    bool (*quitScreenUp)() = nullptr;
    // GAMEOVER_GetState (0 off).
    uint32_t (*gameOverState)() = nullptr;
};

void SOUND_SetHooks(const SoundHooks& hooks);
const SoundHooks& SOUND_GetHooks();

// Start-up: attaches the sound variables' callbacks; unless "-nosound",
// reads the music definitions, creates the sound object (Precache), clears
// the fades and starts the sound thread.
void SOUND_Construct();
// Shutdown: ends and joins the sound thread, destroys the sound object.
void SOUND_Destruct();
// Once per game step: the sound object's update, then the fades advance.
void SOUND_Update();
// The sound object, or null.
CSound* SOUND_GetSound();

void SOUND_LoadMusicFile(const char* name);
void SOUND_UnloadMusic(const char* name);
// The current music's name, or null.
const char* SOUND_GetMusicName();
// The loop flag given with the last PlayMusic (saved with the map state).
uint8_t SOUND_GetMusicFlag();
void SOUND_PlaySoundEffect(const char* name, CObject* emitter, float volume, uint32_t flags, uint32_t channel,
                           uint32_t group, uint32_t start);
void SOUND_StopSounds(CObject* emitter, bool looping, uint32_t channel);
bool SOUND_PlayMusic(const char* name, uint8_t loop, uint32_t group);
void SOUND_StopMusic();
void SOUND_StopAllSounds();
void SOUND_RemoveObject(CObject* object);
void SOUND_UpdateReverb();
void SOUND_UpdateEcho();
// In 60 Hz ticks; -1 when unknown or without sound.
int32_t SOUND_GetSoundLength(const char* name);
// The sounds the emitting object plays (none without sound), for its saved
// record; the list is emptied first.
void SOUND_GetEmitterSounds(CObject* emitter, std::vector<EmitterSound>& sounds);
void SOUND_SaveSounds(CMemoryFile& stream);
void SOUND_LoadSounds(CMemoryFile& stream);

void SOUND_StartFade(int channel, uint32_t kind, uint8_t flag, uint32_t duration);
const SoundFade& SOUND_GetFade(int channel);
// The first music definition of that name (ignoring case), or null.
const MusicDefinition* SOUND_FindMusicDefinition(const char* name);

// Change callbacks of the sound variables.
void SOUND_ReverbPresetChanged(class CCVar* var);
void SOUND_ReverbMixChanged(class CCVar* var);
void SOUND_EchoChanged(class CCVar* var);
void SOUND_EchoDelayChanged(class CCVar* var);
