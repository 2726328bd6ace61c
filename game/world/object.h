// Objects and the global object list. Every entity of a running game is a
// CObject held in one list, in creation order; its behaviour comes from the
// callbacks of its ObjectType record, not from virtual functions. Objects are
// never deleted directly during play: they are queued, and once a tick every
// other object is told of each removal before the removed one is deleted.
//
// Threads: only the threaded pass of OBJECT_TickObjects runs on more than one
// thread, and during it nothing may create, queue or delete objects; each
// ThreadedTick callback touches only its own object.
#pragma once

#include <cstdint>

struct ObjectType;
class CMemoryFile;

// Bit 0 of the flag word: queued for deletion. The other bits belong to the
// subclasses.
constexpr uint32_t OBJECT_FLAG_REMOVED = 0x1;

// The tag of an iterator that matches any object.
constexpr uint32_t OBJECT_ANY_TAG = 0xFFFFFFFF;

class CObject {
public:
    // Appends the object to the global list.
    CObject();
    // Takes the object out of the global list, closing the gap. Not virtual:
    // each type's Delete callback runs the destructor of its own class.
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual void Render();

    // The base part of every Init callback.
    void Initialize() { flags = 0; }
    // True when the object's type or one of its ancestors is the record.
    bool IsKindOf(const ObjectType* kind) const;

    uint32_t flags = 0;
    ObjectType* type = nullptr;
};

// Creates an object of the type (of its replacing type when it has one).
// Throws a recoverable error for a null type. Null when the type's Create
// callback makes no object.
CObject* OBJECT_CreateObject(ObjectType* type);
// The Create and Delete callbacks of the built-in type Object: a plain
// CObject of the type, with flags 0.
CObject* OBJECT_CreateGenericObject(ObjectType* type);
void OBJECT_DeleteGenericObject(CObject* object);

// Queues the object for deletion and calls its OnRemove callback. An object
// already queued is left alone, so that it is deleted once.
void OBJECT_RemoveObject(CObject* object);

// The per-tick update: the serial Tick pass, the deletion pass, then the
// ThreadedTick pass over eight worker threads (objects k, k+8, k+16, ... on
// worker k). An error raised by a ThreadedTick callback is raised again on
// the calling thread once every worker has finished.
void OBJECT_TickObjects();

// Deletes every object at once, last created first, without notifications
// to the other objects. Each has its OnRemove once: not again for one that
// was queued for deletion already.
void OBJECT_DeleteAllObjects();

// A module that holds object pointers outside the objects hears of every
// deletion (queued or all at once) just before the object is deleted. A
// listener is added once however often it is given.
using ObjectDeletionListener = void (*)(CObject* deleted);
void OBJECT_AddDeletionListener(ObjectDeletionListener listener);
// Shutdown: deletes every object and stops the worker threads.
void OBJECT_Destruct();

int32_t OBJECT_GetNumObjects();
// Position of the object in the global list; -1 when it is not there.
int32_t OBJECT_GetObjectIndex(const CObject* object);
// The object at the index; null for -1 and for any index outside the list.
CObject* OBJECT_GetObject(int32_t index);

// Saved games: the list as a count and, per object, its type name and what
// its Save callback writes. Loading creates the objects, reads each with the
// Load callback of the type named in the stream, then calls AfterLoad on
// every object in the list so that stored indices become pointers.
void OBJECT_SaveObjectList(CMemoryFile& stream);
void OBJECT_LoadObjectList(CMemoryFile& stream);

// Walks the live objects of one type and its subtypes, optionally only map
// objects with a given tag. Objects created during a walk are visited when
// they land after the cursor.
class CObjectIterator {
public:
    explicit CObjectIterator(const char* typeName, uint32_t tag = OBJECT_ANY_TAG);
    CObject* Next();
    void Reset() { m_index = -1; }

private:
    const ObjectType* m_type;
    int32_t m_index;
    uint32_t m_tag;
};
