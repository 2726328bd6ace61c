// The editor's object base and its global object array. Every thing of a map
// (and every temporary object the registry makes) is a CObject in one slot of
// the array; a null slot is free. Free slots are reused highest first, and
// the array never ends with a free slot.
#pragma once

#include <cstddef>
#include <cstdint>

struct EditorObjectType;

class CObject {
public:
    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // True when the object's type is base or derives from it.
    bool IsKindOf(const EditorObjectType* base) const;

    uint32_t index = 0; // the object's slot in the array
    EditorObjectType* type = nullptr;
    char typeName[32] = ""; // finds the type again after the types are rebuilt
};

// Sets the object's type and type name.
void OBJECT_SetType(CObject* object, EditorObjectType* type);

// Creates an object through its type's creator; a null type is fatal.
CObject* OBJECT_CreateObject(EditorObjectType* type);
// The shared Delete callback: destroys and frees the object.
void OBJECT_DeleteObject(CObject* object);
// Deletes the object through its own type's Delete callback.
void OBJECT_Destroy(CObject* object);
// Deletes every object, last slot first.
void OBJECT_DeleteAllObjects();

size_t OBJECT_GetNumObjects(); // slots, used and free
CObject* OBJECT_GetObject(size_t index);

// After the types were rebuilt, points every object at the type of its name
// (null when that type no longer exists).
void OBJECT_RelinkTypes();

// Walks the objects of a type (given by name) and of the types derived from
// it, in slot order.
class CObjectIterator {
public:
    explicit CObjectIterator(const char* typeName);
    CObject* Next();
    void Reset() { m_next = 0; }

private:
    const EditorObjectType* m_type;
    size_t m_next = 0;
};
