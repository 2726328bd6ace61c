// Face-action objects: the object of a running face action. It gathers the
// map faces that share its tag (a door, a lift, a conveyor), runs a
// face-action script on them every tick, and through the script's commands
// moves them as one rigid group, carrying what rides on them and pushing or
// stopping what is in their way. The built-in type "FaceActionObject" gets
// this class; every face-action type of the objectdef files derives from it.
#pragma once

#include "game/script/script_state.h"
#include "game/world/face_action.h"
#include "game/world/object.h"
#include "geometry/plane.h"

#include <cstdint>
#include <vector>

struct ScriptRecord;

// The face-action flag word: game/world/face_action.h's bits and this one.
// Script flags 1 to 4 of addflag and clearflag are the bits 1 << 1 to
// 1 << 4.
constexpr uint32_t FACEACTION_NOHOLD = 0x10; // a map script's delaytag does not wait for it

constexpr int FACEACTION_NUM_ARGUMENTS = 5;
constexpr int FACEACTION_ARGUMENT_SIZE = 32;
constexpr int FACEACTION_SOUND_NAME_SIZE = 260;

// A sound the object played, read back from a saved game; the next tick
// starts it again where it was.
struct FaceActionSound {
    char name[FACEACTION_SOUND_NAME_SIZE];
    float volume;      // 1.0 full
    uint32_t flags;    // the first play parameter (the play flag word)
    uint32_t group;    // the second play parameter
    uint32_t position; // samples played
};

// What a face-action type's default instance holds.
struct FaceActionDefaults {
    int32_t speed;  // 16.16
    uint32_t flags;
};

class CFaceActionObject final : public CObject {
public:
    // Collects every map face with the tag, in index order, and links it to
    // this object; nothing for tag 0 or a "notagarg" action.
    void AddTaggedFaces(int32_t tag);
    // "speed"; any other name is "%s: Unknown int property \"%s\" in object
    // \"%s\"!".
    int32_t GetIntProperty(const char* name) const;
    [[noreturn]] const char* GetStringProperty(const char* name) const;

    // Places every face at rest + offset (16.16), carrying the riders and the
    // attached objects and pushing what is in the way; true when something
    // blocked the move.
    bool MoveFaces(const FixedVector& offset);
    // The conveyor step: objects resting on the faces move by the velocity
    // (whole units per second) for one tick.
    void ScrollFaces(const int32_t velocity[3]);

    std::vector<FaceActionSound> soundsToRestart;
    std::vector<CObject*> attached; // map objects carried along
    const ScriptRecord* script = nullptr;
    ScriptState state;
    int32_t speed = 0; // 16.16
    char arguments[FACEACTION_NUM_ARGUMENTS][FACEACTION_ARGUMENT_SIZE] = {};
    std::vector<uint32_t> faces;
    std::vector<CObject*> blocked; // what stopped the last move
    uint32_t actionFlags = 0;
    FixedVector step = {}; // how far the faces moved in this tick
    CObject* activator = nullptr;
    // Object indices between a saved game's Load and the after-load fix-up.
    std::vector<int32_t> blockedIndices, attachedIndices;
    int32_t activatorIndex = -1;
};

// The object as a face-action object, or null for any other object.
CFaceActionObject* FACEACTION_Get(CObject* object);
const CFaceActionObject* FACEACTION_Get(const CObject* object);
// The flags of a face-action type's default instance (0 for another type).
uint32_t FACEACTION_GetDefaultFlags(const ObjectType* type);
// The face action of the tag: the object linked from the first face of the
// tag's face group, when it has one; null for a tag outside 1 to 65535.
CFaceActionObject* FACEACTION_FindByTag(int32_t tag);
// The object linked from the first face of the tag, in face order, that has
// one.
CFaceActionObject* FACEACTION_FindFirstOnTag(int32_t tag);
// The group index of the tag's face tag group, or -1.
int32_t FACEACTION_FindTagGroup(int32_t tag);
// Whether a face of the tag has a face action without FACEACTION_NOHOLD:
// what a map script's delaytag waits for.
bool FACEACTION_HoldsTag(uint32_t tag);

// The flag word of a face-action object (0 for another object).
uint32_t FACEACTION_GetFlags(const CObject* object);
// Sets up a new action: takes the faces with the target tag (none for tag 0
// or notagarg), the face's first argument as its tag text and the other four
// as its arguments (31 characters each), and the activator. Nothing for
// another object.
void FACEACTION_Start(CObject* object, int32_t tag, const MapFace& face, CObject* activator);
// Sends the action's script the event "reactivate": 1 when the script took
// it, 0 otherwise.
int32_t FACEACTION_Reactivate(CObject* object);

// The class lent to "FaceActionObject" (keys, callbacks, saved record). The
// game program lends it before the object types are built.
void FACEACTION_LendClass();
