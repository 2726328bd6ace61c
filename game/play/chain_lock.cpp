#include "game/play/chain_lock.h"

#include "game/play/map_object.h"
#include "game/play/player.h"

#include <algorithm>
#include <vector>

// The objects seen with the finisher flag; an entry whose flag was cleared
// since is dropped by the next question.
static std::vector<CObject*> chainlock_objects;

static void chainlock_Deleted(CObject* object)
{
    CHAINLOCK_Forget(object);
}

void CHAINLOCK_Note(CObject* object)
{
    OBJECT_AddDeletionListener(chainlock_Deleted);
    if (object && std::find(chainlock_objects.begin(), chainlock_objects.end(), object) == chainlock_objects.end())
        chainlock_objects.push_back(object);
}

void CHAINLOCK_Forget(const CObject* object)
{
    std::erase(chainlock_objects, object);
}

bool CHAINLOCK_IsLocked()
{
    std::erase_if(chainlock_objects, [](const CObject* object) {
        const CMapObject* carrier = MAPOBJECT_GetMapObject(object);
        return !carrier || (object->flags & OBJECT_FLAG_REMOVED) ||
               !(carrier->GetFlags() & MAPOBJECT_FINISHERPROJECTILE);
    });
    return !chainlock_objects.empty();
}
