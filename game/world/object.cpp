#include "game/world/object.h"

#include "core/console.h"
#include "core/error.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"
#include "game/world/object_workers.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Every live object in creation order; saved games store indices into it.
static std::vector<CObject*> object_list;
// Objects queued for deletion, in the order they were queued.
static std::vector<CObject*> object_deletionQueue;
// Modules that keep object pointers outside the objects themselves. A
// plain array: shutdown may delete objects after the program's static
// objects are gone.
constexpr int OBJECT_MAX_LISTENERS = 8;
static ObjectDeletionListener object_listeners[OBJECT_MAX_LISTENERS];
static int object_numListeners;
// During the deletion pass: the objects that hear of removals, in list
// order, gathered once for the pass instead of walking the whole list for
// every deleted object (a burst of particles ending would otherwise cost the
// list's length per particle). Objects made during the pass join at the end,
// deleted ones leave a null entry.
static std::vector<CObject*> object_removalHearers;
static bool object_inDeletionPass = false;

static void object_TellListeners(CObject* deleted)
{
    for (int i = 0; i < object_numListeners; ++i)
        object_listeners[i](deleted);
}

void OBJECT_AddDeletionListener(ObjectDeletionListener listener)
{
    for (int i = 0; i < object_numListeners; ++i)
        if (object_listeners[i] == listener)
            return;
    if (object_numListeners == OBJECT_MAX_LISTENERS)
        ERROR_FatalError("%s: Too many deletion listeners!", "OBJECT_AddDeletionListener");
    object_listeners[object_numListeners++] = listener;
}

CObject::CObject()
{
    object_list.push_back(this);
    // Its type is not set yet: whether it hears removals is asked when told.
    if (object_inDeletionPass)
        object_removalHearers.push_back(this);
}

CObject::~CObject()
{
    // Deletions mostly take the newest objects, so the search starts there.
    const auto found = std::find(object_list.rbegin(), object_list.rend(), this);
    if (found == object_list.rend()) {
        // A destructor must not throw: the game goes on and says so.
        CONSOLE_Printf(2, "%s: Tried to delete object not found in global object list!", "CObject::~CObject");
        return;
    }
    object_list.erase(std::next(found).base());
    if (object_inDeletionPass)
        std::replace(object_removalHearers.begin(), object_removalHearers.end(), this, static_cast<CObject*>(nullptr));
}

void CObject::Render()
{
}

bool CObject::IsKindOf(const ObjectType* kind) const
{
    return OBJECTTYPE_IsKindOf(type, kind);
}

CObject* OBJECT_CreateGenericObject(ObjectType* type)
{
    CObject* object = new CObject;
    object->type = type;
    object->Initialize();
    return object;
}

void OBJECT_DeleteGenericObject(CObject* object)
{
    // CObject's destructor is not virtual; a generic object is exactly a
    // CObject, so this frees what OBJECT_CreateGenericObject allocated.
    object->CObject::~CObject();
    ::operator delete(object);
}

CObject* OBJECT_CreateObject(ObjectType* type)
{
    if (!type)
        ERROR_ThrowError("%s: Tried to create an object without a type!", "OBJECT_CreateObject");
    // A replacement is followed one step only.
    ObjectType* created = type->replacement ? type->replacement : type;
    return created->Create ? created->Create(created) : nullptr;
}

void OBJECT_RemoveObject(CObject* object)
{
    if (!object || (object->flags & OBJECT_FLAG_REMOVED))
        return;
    object_deletionQueue.push_back(object);
    object->flags |= OBJECT_FLAG_REMOVED;
    if (object->type && object->type->OnRemove)
        object->type->OnRemove(object);
}

// Tells every object that hears removals, in list order, that X goes; then
// deletes X.
static void object_DeleteQueuedObject(CObject* removed)
{
    for (size_t i = 0; i < object_removalHearers.size(); ++i) {
        CObject* object = object_removalHearers[i];
        if (object && object->type && object->type->ObjectRemoved)
            object->type->ObjectRemoved(object, removed, nullptr);
    }
    object_TellListeners(removed);
    if (removed->type && removed->type->Delete)
        removed->type->Delete(removed);
}

static void object_ThreadedTickSlice(int32_t worker)
{
    // Objects are split by index stride; no object leaves or joins the list
    // during this pass, so the size is read without a lock.
    for (size_t i = size_t(worker); i < object_list.size(); i += OBJECTWORKERS_COUNT) {
        CObject* object = object_list[i];
        if (object && object->type && object->type->ThreadedTick)
            object->type->ThreadedTick(object);
    }
}

void OBJECT_TickObjects()
{
    // The size is read anew each step: objects created by a Tick callback
    // are ticked in the same pass.
    for (size_t i = 0; i < object_list.size(); ++i) {
        CObject* object = object_list[i];
        if (object && !(object->flags & OBJECT_FLAG_REMOVED) && object->type && object->type->Tick)
            object->type->Tick(object);
    }

    // Notifications may queue further objects; they go in the same pass.
    if (!object_deletionQueue.empty()) {
        object_removalHearers.clear();
        for (CObject* object : object_list)
            if (object && object->type && object->type->ObjectRemoved)
                object_removalHearers.push_back(object);
        // A removal notice may raise an error: the pass still ends.
        struct PassEnd {
            ~PassEnd()
            {
                object_inDeletionPass = false;
                object_removalHearers.clear();
            }
        } passEnd;
        object_inDeletionPass = true;
        for (size_t i = 0; i < object_deletionQueue.size(); ++i)
            object_DeleteQueuedObject(object_deletionQueue[i]);
        object_deletionQueue.clear();
    }

    if (!object_list.empty())
        OBJECTWORKERS_Run(object_ThreadedTickSlice);
}

void OBJECT_DeleteAllObjects()
{
    while (!object_list.empty()) {
        CObject* object = object_list.back();
        // One queued for deletion had its OnRemove when it was queued.
        if (object && !(object->flags & OBJECT_FLAG_REMOVED) && object->type && object->type->OnRemove) {
            object->flags |= OBJECT_FLAG_REMOVED;
            object->type->OnRemove(object);
        }
        // OnRemove may have created objects: the newest goes first.
        object = object_list.back();
        const size_t count = object_list.size();
        object_TellListeners(object);
        if (object && object->type && object->type->Delete)
            object->type->Delete(object);
        // An entry that its Delete did not take out (or that has no type to
        // delete it) is dropped, so that the loop ends.
        if (object_list.size() == count && object_list.back() == object)
            object_list.pop_back();
    }
    object_deletionQueue.clear();
}

void OBJECT_Destruct()
{
    OBJECT_DeleteAllObjects();
    OBJECTWORKERS_Stop();
}

int32_t OBJECT_GetNumObjects()
{
    return int32_t(object_list.size());
}

int32_t OBJECT_GetObjectIndex(const CObject* object)
{
    const auto found = std::find(object_list.begin(), object_list.end(), object);
    return found == object_list.end() ? -1 : int32_t(found - object_list.begin());
}

CObject* OBJECT_GetObject(int32_t index)
{
    if (index < 0 || size_t(index) >= object_list.size())
        return nullptr;
    return object_list[size_t(index)];
}

CObjectIterator::CObjectIterator(const char* typeName, uint32_t tag)
    : m_type(OBJECTTYPE_FindType(typeName)), m_index(-1), m_tag(tag)
{
}

CObject* CObjectIterator::Next()
{
    if (!m_type) {
        m_index = int32_t(object_list.size());
        return nullptr;
    }
    for (++m_index; size_t(m_index) < object_list.size(); ++m_index) {
        CObject* object = object_list[size_t(m_index)];
        if (!object || (object->flags & OBJECT_FLAG_REMOVED) || !object->IsKindOf(m_type))
            continue;
        if (m_tag != OBJECT_ANY_TAG) {
            const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
            if (!mapObject || mapObject->tag != m_tag)
                continue;
        }
        return object;
    }
    return nullptr;
}

void OBJECT_SaveObjectList(CMemoryFile& stream)
{
    STREAM_WriteU32(stream, uint32_t(object_list.size()));
    for (CObject* object : object_list) {
        const char* name = object && object->type ? object->type->name : "";
        const uint32_t length = uint32_t(strlen(name));
        STREAM_WriteU32(stream, length);
        stream.Write(name, int32_t(length));
        if (object && object->type && object->type->Save)
            object->type->Save(object, stream);
    }
}

void OBJECT_LoadObjectList(CMemoryFile& stream)
{
    const uint32_t count = STREAM_ReadU32(stream);
    for (uint32_t i = 0; i < count; ++i) {
        // No type name is longer than 31 characters: a longer stored length
        // names no registered type and is never read past the buffer.
        char name[OBJECTTYPE_NAME_SIZE] = "";
        const uint32_t length = STREAM_ReadU32(stream);
        ObjectType* type = nullptr;
        if (length < sizeof(name) && stream.Read(name, int32_t(length)) == int32_t(length)) {
            name[length] = 0;
            type = OBJECTTYPE_FindType(name);
        }
        CObject* object = OBJECT_CreateObject(type);
        if (object && type->Load)
            type->Load(object, stream);
    }
    for (size_t i = 0; i < object_list.size(); ++i) {
        CObject* object = object_list[i];
        if (object && object->type && object->type->AfterLoad)
            object->type->AfterLoad(object);
    }
}
