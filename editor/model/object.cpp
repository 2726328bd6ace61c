/*
 * Keeps every CObject in one global pointer array, indexed by the object's own index field. The
 * constructor claims a slot and the destructor gives it back. Free slots wait in a max-heap, so
 * the largest free index is reused first. The destructor also trims trailing free slots, which
 * keeps a live object last. Creation and deletion go through the type's callbacks, and the
 * iterator walks the slots in order.
 */
#include "editor/model/object.h"

#include "core/error.h"
#include "core/text.h"
#include "editor/model/object_type.h"

#include <functional>
#include <queue>
#include <vector>

static std::vector<CObject*> object_array;
static std::priority_queue<uint32_t> object_freeSlots; // top: the largest free slot

CObject::CObject()
{
    if (object_freeSlots.empty()) {
        index = uint32_t(object_array.size());
        object_array.push_back(this);
    } else {
        index = object_freeSlots.top();
        object_freeSlots.pop();
        object_array[index] = this;
    }
}

CObject::~CObject()
{
    if (index >= object_array.size()) {
        ERROR_FatalError("%s: Object index >= array size!", "CObject::~CObject");
        return;
    }
    if (object_array[index] != this) {
        ERROR_FatalError("%s: Object index doesn't match object!", "CObject::~CObject");
        return;
    }
    // If the slot is not the last one, it is nulled and queued for reuse. For example, with slots
    // 0 to 4 in use, deleting slot 2 leaves it null and puts 2 on the heap.
    if (index + 1 < object_array.size()) {
        object_array[index] = nullptr;
        object_freeSlots.push(index);
        return;
    }
    // Continuing that example, deleting slot 4 pops it, and 2 is not the new last index 3, so the
    // loop stops. Deleting slot 3 then pops it, and since 2 equals the new last index, slot 2 is
    // popped too, leaving two slots.
    object_array.pop_back();
    while (!object_freeSlots.empty() && !object_array.empty() && object_freeSlots.top() == object_array.size() - 1) {
        object_freeSlots.pop();
        object_array.pop_back();
    }
}

bool CObject::IsKindOf(const EditorObjectType* base) const
{
    return OBJECTTYPE_IsKindOf(type, base);
}

void OBJECT_SetType(CObject* object, EditorObjectType* type)
{
    object->type = type;
    TEXT_Copy(object->typeName, type ? type->name : "");
}

CObject* OBJECT_CreateObject(EditorObjectType* type)
{
    if (!type) {
        ERROR_FatalError("%s: Tried to create an object without a type!", "OBJECT_CreateObject");
        return nullptr;
    }
    return type->Create ? type->Create(type) : nullptr;
}

void OBJECT_DeleteObject(CObject* object)
{
    delete object;
}

void OBJECT_Destroy(CObject* object)
{
    if (object->type && object->type->Delete)
        object->type->Delete(object);
    else
        delete object;
}

void OBJECT_DeleteAllObjects()
{
    // Since the array never ends with a null slot, back() is always live, and each destroy shrinks
    // the array.
    while (!object_array.empty())
        OBJECT_Destroy(object_array.back());
}

size_t OBJECT_GetNumObjects()
{
    return object_array.size();
}

CObject* OBJECT_GetObject(size_t index)
{
    return index < object_array.size() ? object_array[index] : nullptr;
}

void OBJECT_RelinkTypes()
{
    for (CObject* object : object_array)
        if (object)
            object->type = OBJECTTYPE_FindType(object->typeName);
}

CObjectIterator::CObjectIterator(const char* typeName) : m_type(OBJECTTYPE_FindType(typeName))
{
}

CObject* CObjectIterator::Next()
{
    // An unknown type name leaves m_type null, and then no object is ever returned.
    while (m_type && m_next < object_array.size()) {
        CObject* object = object_array[m_next++];
        if (object && object->IsKindOf(m_type))
            return object;
    }
    return nullptr;
}
