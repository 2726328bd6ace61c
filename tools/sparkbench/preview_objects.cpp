/*
 * Keeps the render thread's object world: the type records that OBJECTTYPE_RegisterTypes builds, a
 * global list holding every constructed CObject in creation order, and a deletion queue. Removal
 * happens in two steps. OBJECT_RemoveObject only marks and queues an object. OBJECT_TickObjects
 * later ticks the unqueued objects, drops the queued ones from the list in one pass, tells
 * listening types of each, and deletes them. A live-particle count goes up in particle_Create,
 * down when a particle is queued, and back to zero in OBJECT_RemoveAll. Particle randomness comes
 * from the file's own generator, set by OBJECT_SeedRandom.
 */
#include "tools/sparkbench/preview_objects.h"

#include "core/text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace sparkpreview {

static std::vector<ObjectType*> objecttype_types;
static std::vector<CObject*> object_list;
static std::vector<CObject*> object_queue;
static size_t object_liveParticles;
static ObjectType* object_particleType;

// A 15-bit linear congruential generator, the classic rand() of the C
// library's reference code.
static uint32_t object_seed = 1;
// The multiply wraps modulo 2^32 and bits 16..30 are returned, so results lie in 0..32767. Worked
// from seed 1: 1 * 1103515245 + 12345 = 1103527590, and >> 16 gives 16838. The void* argument is
// ignored.
static int32_t object_Rand(void*)
{
    object_seed = object_seed * 1103515245u + 12345u;
    return int32_t((object_seed >> 16) & 0x7FFF);
}
static const ParticleRandom object_random = {object_Rand, nullptr};

const ParticleRandom& OBJECT_Random()
{
    return object_random;
}

void OBJECT_SeedRandom(uint32_t seed)
{
    object_seed = seed;
}

// Every object joins the list as it is constructed, including those made by a type's Create. The
// listed flag is set so the destructor knows it still has to search for this object.
CObject::CObject()
{
    object_list.push_back(this);
    listed = true;
}

// The search is skipped when the tick pass or OBJECT_RemoveAll has already taken the object out.
// An object deleted directly is searched for and erased, so the list never keeps its pointer.
CObject::~CObject()
{
    if (!listed)
        return;
    const auto it = std::find(object_list.begin(), object_list.end(), this);
    if (it != object_list.end())
        object_list.erase(it);
}

// Walks the whole parent chain, so any type derived from ParticleObject counts as a particle too.
static bool object_IsParticle(const CObject* object)
{
    for (const ObjectType* type = object->type; type; type = type->parent)
        if (type == object_particleType)
            return true;
    return false;
}

static CObject* object_CreatePlain(ObjectType* type)
{
    CObject* object = new CObject;
    object->type = type;
    object->flags = 0;
    return object;
}

static void object_Delete(CObject* object)
{
    delete object;
}

static void object_Init(CObject* object)
{
    object->flags = 0;
}

// Reads the type's default block as ParticleParams. Only ParticleObject's block is allocated as
// one, so this Init suits only that type and types sharing its block.
static void particle_Init(CObject* object)
{
    object->flags = 0;
    auto* particle = static_cast<CParticleObject*>(object);
    const auto* defaults = reinterpret_cast<const ParticleParams*>(object->type->defaultBlock);
    PARTICLE_Create(particle->state, *defaults, object_random, PARTICLE_TOOL_RULES);
}

// Only this path raises the live count; OBJECT_RemoveObject lowers it.
static CObject* particle_Create(ObjectType* type)
{
    CParticleObject* particle = new CParticleObject;
    particle->type = type;
    particle_Init(particle);
    ++object_liveParticles;
    return particle;
}

// A particle whose PARTICLE_Tick returns false is only queued here. It stays listed until the
// deletion pass at the end of the same tick.
static void particle_Tick(CObject* object)
{
    auto* particle = static_cast<CParticleObject*>(object);
    if (!PARTICLE_Tick(particle->state, PARTICLE_TOOL_RULES))
        OBJECT_RemoveObject(particle);
}

// The parent is kept as a name because it may be registered later. RegisterTypes resolves it once
// all types exist.
static ObjectType* objecttype_Add(const char* name, const char* parent)
{
    ObjectType* type = new ObjectType;
    TEXT_Copy(type->name, name);
    if (parent)
        type->parentName = strdup(parent);
    objecttype_types.push_back(type);
    return type;
}

// The types are freed first, so calling this again replaces the records instead of duplicating
// them.
void OBJECTTYPE_RegisterTypes()
{
    OBJECTTYPE_FreeTypes();
    ObjectType* object = objecttype_Add("Object", nullptr);
    object->Create = object_CreatePlain;
    object->Delete = object_Delete;
    object->Init = object_Init;
    object->defaultSize = sizeof(CObject);
    object->defaultBlock = new uint8_t[object->defaultSize]();

    ObjectType* particle = objecttype_Add("ParticleObject", "Object");
    particle->Create = particle_Create;
    particle->Delete = object_Delete;
    particle->Init = particle_Init;
    particle->Tick = particle_Tick;
    particle->defaultSize = sizeof(ParticleParams);
    ParticleParams* defaults = new ParticleParams;
    // Speeds are stored times 65536, so this default is a speed of 1 in the dialog's units.
    defaults->speed = 65536;
    defaults->lifetime = 50;
    defaults->fadeOut = 10;
    particle->defaultBlock = reinterpret_cast<uint8_t*>(defaults);
    object_particleType = particle;

    // A parent name that matches no type leaves parent null.
    for (ObjectType* type : objecttype_types) {
        if (!type->parentName)
            continue;
        type->parent = OBJECTTYPE_FindType(type->parentName);
        free(type->parentName);
        type->parentName = nullptr;
    }
}

void OBJECTTYPE_FreeTypes()
{
    for (ObjectType* type : objecttype_types) {
        // ParticleObject's block came from a single new ParticleParams and the others from new[].
        // Each must be freed with the matching form of delete.
        if (type == object_particleType)
            delete reinterpret_cast<ParticleParams*>(type->defaultBlock);
        else
            delete[] type->defaultBlock;
        free(type->parentName);
        delete type;
    }
    objecttype_types.clear();
    object_particleType = nullptr;
}

ObjectType* OBJECTTYPE_FindType(const char* name)
{
    for (ObjectType* type : objecttype_types)
        if (strcasecmp(type->name, name) == 0)
            return type;
    return nullptr;
}

// Ignoring a queued object keeps it from being queued twice, which would delete it twice, and
// keeps the live count from dropping twice.
void OBJECT_RemoveObject(CObject* object)
{
    if (!object || (object->flags & OBJECT_FLAG_QUEUED))
        return;
    object_queue.push_back(object);
    object->flags |= OBJECT_FLAG_QUEUED;
    if (object_IsParticle(object))
        --object_liveParticles;
    if (object->type && object->type->OnRemove)
        object->type->OnRemove(object);
}

void OBJECT_TickObjects()
{
    // Objects made by a tick land after the cursor and tick too.
    for (size_t i = 0; i < object_list.size(); ++i) {
        CObject* object = object_list[i];
        if (!(object->flags & OBJECT_FLAG_QUEUED) && object->type && object->type->Tick)
            object->type->Tick(object);
    }
    if (object_queue.empty())
        return;
    // Closing each gap on its own would move the rest of the list once per
    // removed object: take the whole batch out in one pass instead.
    object_list.erase(std::remove_if(object_list.begin(), object_list.end(),
                                     [](CObject* object) {
                                         if (!(object->flags & OBJECT_FLAG_QUEUED))
                                             return false;
                                         object->listed = false;
                                         return true;
                                     }),
                      object_list.end());
    // Without a listening type, the scan over the whole list for each removed object is skipped.
    const bool anyListens =
        std::any_of(objecttype_types.begin(), objecttype_types.end(), [](const ObjectType* t) { return t->ObjectRemoved; });
    // The queue may grow while it is emptied.
    for (size_t q = 0; q < object_queue.size(); ++q) {
        CObject* removed = object_queue[q];
        if (anyListens)
            for (CObject* object : object_list)
                if (object->type && object->type->ObjectRemoved)
                    object->type->ObjectRemoved(object, removed, 0);
        if (removed->type && removed->type->Delete)
            removed->type->Delete(removed);
        else
            delete removed;
    }
    object_queue.clear();
}

// Popping the object and clearing listed before deleting it lets the destructor skip its search.
void OBJECT_RemoveAll()
{
    while (!object_list.empty()) {
        CObject* object = object_list.back();
        if (object->type && object->type->OnRemove)
            object->type->OnRemove(object);
        object_list.pop_back();
        object->listed = false;
        if (object->type && object->type->Delete)
            object->type->Delete(object);
        else
            delete object;
    }
    // Queued objects were listed until now and are gone with the list.
    object_queue.clear();
    // Every particle is gone with the list, so the count starts again from zero.
    object_liveParticles = 0;
}

size_t OBJECT_GetNumObjects()
{
    return object_list.size();
}

CObject* OBJECT_GetObject(size_t index)
{
    return index < object_list.size() ? object_list[index] : nullptr;
}

size_t OBJECT_CountLiveParticles()
{
    return object_liveParticles;
}

} // namespace sparkpreview
