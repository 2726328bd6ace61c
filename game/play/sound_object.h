// Sound objects: an invisible emitter placed in the map with a sound file
// and a volume. Its AI script plays the sound ("getsound" answers its
// file); the sounds it plays are the sound system's, kept for it as an
// emitter and saved with its map object record. It never moves, never
// freezes and is lit by nothing.
#pragma once

#include "game/play/map_object.h"

#include <cstdint>


constexpr int SOUNDOBJECT_PATH_SIZE = 260;

// What a sound type's default instance gives its objects, after the map
// object's part: the keys "sound" and "volume".
struct SoundObjectDefaults {
    MapObjectDefaults base;
    char sound[SOUNDOBJECT_PATH_SIZE];
    int32_t volume;
};

class CSoundObject : public CMapObject {
public:
    // The map object's set-up, then the type's sound and volume.
    void Initialize() override;
    // "volume" is the sound object's own; the rest are the map object's.
    int32_t GetIntProperty(const char* name) override;
    void SetIntProperty(const char* name, int32_t value) override;
    // Resumes what a saved game gave back and runs the script: nothing else.
    void Tick();

    char sound[SOUNDOBJECT_PATH_SIZE] = "";
    int32_t volume = 0; // 0 to 100
};

// Lends CSoundObject to "SoundObject".
void SOUNDOBJECT_LendClass();
// The sound a sound object plays, for the script commands ("" for any
// other object).
const char* SOUNDOBJECT_GetSoundName(const CObject* soundObject);
