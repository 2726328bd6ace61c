// Sentries: mesh map objects that swing around the point they were placed
// at on a sine path per axis. The map record gives each axis its
// amplitude, frequency and whether it takes the cosine, a time offset and
// how the sentry faces while it swings (the editor's angle adjustment);
// its AI script may change them ("setsentry..." commands) and moves it
// ("dosentrymovement") by its own clock, which runs with the map's time.
#pragma once

#include "game/play/mesh_map_object.h"

#include <cstdint>

// The sine paths of a sentry. The setter commands store; dosentrymovement
// reads.
struct SentryMotion {
    int32_t timeOffset;   // ticks
    float period[3];      // x, y, z: seconds for one cycle (ticks / 60)
    int32_t amplitude[3]; // 16.16
    uint8_t useCosine[3]; // the cosine instead of the sine on that axis
    float clock;          // the sentry's own tick count
    uint32_t facing;      // 0 keeps its yaw, 1 faces its origin, 2 faces away
};

class CSentryObject : public CMeshMapObject {
public:
    // The mesh object's set-up; the clock starts at 0.
    void Initialize() override;
    // After the common record: three amplitudes in whole units, three
    // frequencies (floats), the time offset, three cosine bytes and the
    // facing word.
    void ReadMapTail(CMemoryFile& record) override;

    // What the sentry commands set and "dosentrymovement" reads: the
    // frequencies are the seconds of one cycle per axis, and the facing is
    // the map record's sentry word (0 keeps the yaw, 1 faces the origin,
    // 2 faces away from it).
    SentryMotion motion = {};
};

// The mesh objects that run their own clock (sentries and wave missiles):
// the mesh object's tick, then the clock advances by the map's time scale
// (by 1 for a "nofreeze" object) unless the map objects are frozen.
void SENTRY_TickClock(CObject* object, float& clock);
// The mesh map object's part of their saved records, which theirs follow.
void SENTRY_SaveMeshRecord(CObject* object, CMemoryFile& stream);
void SENTRY_LoadMeshRecord(CObject* object, CMemoryFile& stream);

// The defaults of a mesh class without keys of its own: those of its parent,
// the mesh map object, at the start of its default instance.
void SENTRY_CopyParentDefaults(ObjectType& type);

// Lends CSentryObject to "SentryObject".
void SENTRY_LendClass();
// The sine paths of a sentry for the script commands (null for any other
// object).
// Other kinds.
SentryMotion* SENTRY_GetSentryMotion(CObject* sentry);
