// The preview's object system: two object types ("Object" and
// "ParticleObject") in a list of type records, every object in one global
// list in creation order, and two-step removal through a deletion queue
// that the object tick empties. All of it belongs to the render thread.
#pragma once

#include "particle/particle_core.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sparkpreview {

class CObject;
struct ObjectType;

using ObjectCreateFn = CObject* (*)(ObjectType* type);
using ObjectFn = void (*)(CObject* object);
using ObjectRemovedFn = void (*)(CObject* object, CObject* removed, uint32_t flag);

// Null callbacks do nothing.
struct ObjectType {
    char name[32] = "";
    ObjectType* parent = nullptr;
    char* parentName = nullptr; // heap copy until the parents are resolved
    ObjectType* replacement = nullptr;
    char replacementName[32] = "";
    ObjectCreateFn Create = nullptr;
    ObjectFn Delete = nullptr;
    ObjectFn Init = nullptr;
    ObjectFn OnRemove = nullptr;
    ObjectFn Tick = nullptr;
    ObjectRemovedFn ObjectRemoved = nullptr;
    uint8_t* defaultBlock = nullptr;
    uint32_t defaultSize = 0;
};

constexpr uint32_t OBJECT_FLAG_QUEUED = 0x1;

class CObject {
public:
    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual void Render() {}

    uint32_t flags = 0;
    ObjectType* type = nullptr;
    // Still in the global list (the tick's deletion pass takes a whole
    // batch out at once before deleting them).
    bool listed = false;
};

class CParticleObject : public CObject {
public:
    ParticleState state;
};

// The random source of the preview's particles: the C library's generator
// stands behind rand() in a program of one simulation thread; this one is
// the render thread's own.
const ParticleRandom& OBJECT_Random();
void OBJECT_SeedRandom(uint32_t seed);

// Registers "Object" and "ParticleObject" and resolves their parents.
void OBJECTTYPE_RegisterTypes();
// Frees the default blocks and empties the type list.
void OBJECTTYPE_FreeTypes();
// Case-insensitive; null when there is no such type.
ObjectType* OBJECTTYPE_FindType(const char* name);

// Queues the object, sets its queued bit and calls its type's OnRemove; an
// object already queued is left alone.
void OBJECT_RemoveObject(CObject* object);
// Ticks every listed object not queued, in list order, then deletes the
// queued objects (telling every listed object of each when a type listens)
// and empties the queue.
void OBJECT_TickObjects();
// The exit step's part: removes the remaining objects from the last to the
// first through OnRemove and Delete, and empties the queue.
void OBJECT_RemoveAll();

size_t OBJECT_GetNumObjects();
CObject* OBJECT_GetObject(size_t index);
// Listed particles not queued for removal.
size_t OBJECT_CountLiveParticles();

} // namespace sparkpreview
