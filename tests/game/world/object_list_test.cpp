/*
 * Tests the global object list: creation, the removal queue that OBJECT_TickObjects drains,
 * deleting every object, index lookups, type-chain and tag iterators, and saving and loading the
 * list through a memory stream. The Logged type writes one line to g_log from each of its
 * callbacks (remove, tick, removal notice, delete), so each test compares the log against the
 * exact order in which the list calls them. SetUp clears the log, and Make names each object after
 * OBJECT_CreateObject returns it. The map-object tests lend TestMapObjectClass and build their
 * types from objectdef text before making objects.
 */
#include "core/console.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "tests/game/world/class_type.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// Objects with a name whose every callback writes a line to the log.
class LoggedObject final : public CObject {
public:
    std::string name;
    // Optional extra work run at the end of the logged tick; the tests use it to queue or create
    // objects from inside the serial pass.
    std::function<void(LoggedObject*)> onTick;
};

// The callbacks capture nothing, so they can only reach state like this global.
std::vector<std::string> g_log;

LoggedObject* Logged(CObject* object)
{
    // Unchecked downcast, valid only for objects whose type came from MakeLoggedType.
    return static_cast<LoggedObject*>(object);
}

ObjectType MakeLoggedType()
{
    // Starts from the class type for LoggedObject and replaces only the callbacks that log.
    ObjectType type = TEST_ClassType<LoggedObject>("Logged");
    // Logs before deleting, so the name is still read from a live object.
    type.Delete = [](CObject* o) {
        g_log.push_back("delete " + Logged(o)->name);
        delete Logged(o);
    };
    type.OnRemove = [](CObject* o) { g_log.push_back("remove " + Logged(o)->name); };
    type.Tick = [](CObject* o) {
        g_log.push_back("tick " + Logged(o)->name);
        // onTick runs after the tick line, so anything it queues or creates shows in the log after
        // that line.
        if (Logged(o)->onTick)
            Logged(o)->onTick(Logged(o));
    };
    type.ObjectRemoved = [](CObject* o, CObject* removed, CObject* replacement) {
        // A trailing "!" marks a notice that came with a replacement object; the tests here expect
        // none.
        g_log.push_back(Logged(o)->name + " told of " + Logged(removed)->name + (replacement ? "!" : ""));
    };
    return type;
}

class ObjectList : public WorldTest {
protected:
    void SetUp() override { g_log.clear(); }

    LoggedObject* Make(const char* name)
    {
        // The name is set only after creation, so any callback run inside OBJECT_CreateObject
        // would see an empty name.
        LoggedObject* object = Logged(OBJECT_CreateObject(&m_type));
        object->name = name;
        return object;
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // Reads the list in index order, which these tests expect to be creation order with
        // deleted objects dropped.
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            names.push_back(Logged(OBJECT_GetObject(i))->name);
        return names;
    }

    // Each fixture owns its type, so a test can swap its callbacks without touching other tests.
    ObjectType m_type = MakeLoggedType();
};

using Strings = std::vector<std::string>;

} // namespace

// OnRemove runs when each object is queued. The tick then skips the queued A and B, so only C
// ticks. Next, for each queued object in turn, every listed object, the removed one included, is
// told of it, and that object is deleted before the next one is announced; this is why B hears of
// A but C never hears of a deleted B twice.
TEST_F(ObjectList, EveryObjectIsToldOfEachRemovalBeforeItIsDeleted)
{
    LoggedObject* a = Make("A");
    LoggedObject* b = Make("B");
    Make("C");
    OBJECT_RemoveObject(a);
    OBJECT_RemoveObject(b);
    OBJECT_RemoveObject(a); // already queued: deleted once
    // The removed flag is set at queue time, well before the tick deletes the object.
    EXPECT_TRUE(a->flags & OBJECT_FLAG_REMOVED);
    OBJECT_TickObjects();
    EXPECT_EQ(g_log, (Strings{"remove A", "remove B", "tick C", "A told of A", "B told of A", "C told of A",
                              "delete A", "B told of B", "C told of B", "delete B"}));
    EXPECT_EQ(Names(), Strings{"C"});
}

TEST_F(ObjectList, ObjectQueuedDuringTheSerialPassGoesInTheSameTick)
{
    LoggedObject* a = Make("A");
    LoggedObject* b = Make("B");
    Make("C");
    // B is queued while A ticks: it gets its OnRemove at once, is skipped by the rest of the pass,
    // and is deleted with its notices at the end of the same tick.
    a->onTick = [b](LoggedObject*) { OBJECT_RemoveObject(b); };
    OBJECT_TickObjects();
    EXPECT_EQ(g_log, (Strings{"tick A", "remove B", "tick C", "A told of B", "B told of B", "C told of B",
                              "delete B"}));
}

TEST_F(ObjectList, AnObjectMadeWhileRemovalsAreToldHearsTheRestOfThePass)
{
    // Only objects whose type hears removals are told; one made by a notice
    // hears that removal and the rest of the pass, and one deleted in the
    // pass hears no more.
    ObjectType deaf = MakeLoggedType();
    // Q hears no removals and deletes without logging, so it shows up only through its tick.
    deaf.ObjectRemoved = nullptr;
    deaf.Delete = [](CObject* o) { delete Logged(o); };
    Logged(OBJECT_CreateObject(&deaf))->name = "Q";
    LoggedObject* a = Make("A");
    LoggedObject* b = Make("B");
    Make("C");
    // Statics, because the captureless callback below can reach neither the fixture nor a local.
    static ObjectType* logged = &m_type;
    static bool made = false;
    // Reset on every run, since the static outlives the test.
    made = false;
    // The first notice creates N once; N then hears that same removal of A, after C, and later the
    // removal of B.
    m_type.ObjectRemoved = [](CObject* o, CObject* removed, CObject*) {
        g_log.push_back(Logged(o)->name + " told of " + Logged(removed)->name);
        if (!made) {
            made = true;
            Logged(OBJECT_CreateObject(logged))->name = "N";
        }
    };
    OBJECT_RemoveObject(a);
    OBJECT_RemoveObject(b);
    // Drops the queue-time remove lines so the log starts with the tick.
    g_log.clear();
    OBJECT_TickObjects();
    // Q and C tick while A and B are skipped as queued; Q never appears in the notices.
    EXPECT_EQ(g_log, (Strings{"tick Q", "tick C", "A told of A", "B told of A", "C told of A", "N told of A",
                              "delete A", "B told of B", "C told of B", "N told of B", "delete B"}));
    OBJECT_DeleteAllObjects(); // before the local type goes
}

TEST_F(ObjectList, ObjectCreatedDuringTheSerialPassIsTickedInIt)
{
    LoggedObject* a = Make("A");
    Make("B");
    // D is made while A ticks and is ticked later in the same pass, after B; clearing onTick keeps
    // A from making another.
    a->onTick = [this](LoggedObject* self) {
        Make("D");
        self->onTick = nullptr;
    };
    OBJECT_TickObjects();
    EXPECT_EQ(g_log, (Strings{"tick A", "tick B", "tick D"}));
}

TEST_F(ObjectList, DeleteAllGoesNewestFirstWithoutNotifications)
{
    Make("A");
    LoggedObject* b = Make("B");
    Make("C");
    OBJECT_RemoveObject(b);
    g_log.clear();
    // Expected order: C gets OnRemove then delete, the queued B only its delete, then A the same
    // as C.
    OBJECT_DeleteAllObjects();
    // B had its OnRemove when it was queued: not a second one (a monster
    // swept up by a map unload would leave the map's count twice).
    EXPECT_EQ(g_log, (Strings{"remove C", "delete C", "delete B", "remove A", "delete A"}));
    EXPECT_EQ(OBJECT_GetNumObjects(), 0);
    // The queue was emptied with the list: the next tick deletes nothing.
    g_log.clear();
    OBJECT_TickObjects();
    // A second delete-all on the empty list logs nothing either.
    OBJECT_DeleteAllObjects();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ObjectList, DestroyingAnObjectNotInTheListIsReportedNotThrown)
{
    // An object without a type cannot be deleted through callbacks: deleting
    // everything drops it from the list, and its destructor then finds it
    // missing. That must not throw out of a destructor.
    alignas(CObject) unsigned char storage[sizeof(CObject)];
    // Placement new keeps the object in the test's own storage, so only its destructor is called
    // and no delete follows.
    CObject* bare = new (storage) CObject;
    // The constructor alone puts it in the list, here at index 0.
    EXPECT_EQ(OBJECT_GetObjectIndex(bare), 0);
    OBJECT_DeleteAllObjects();
    EXPECT_EQ(OBJECT_GetNumObjects(), 0);
    // An explicit destructor call on an object the list no longer holds; the test expects a
    // console line rather than an exception.
    bare->CObject::~CObject();
    char line[CONSOLE_LINE_SIZE];
    ASSERT_TRUE(CONSOLE_GetLogLine(0, line));
    EXPECT_STREQ(line, "CObject::~CObject: Tried to delete object not found in global object list!");
}

TEST_F(ObjectList, IndexLookupsOutsideTheListAnswerNone)
{
    LoggedObject* a = Make("A");
    EXPECT_EQ(OBJECT_GetObject(0), a);
    // Negative indices, one past the end and the int32 extremes all answer nullptr.
    for (int32_t index : {-1, -2, 1, 1000, INT32_MAX, INT32_MIN})
        EXPECT_EQ(OBJECT_GetObject(index), nullptr) << index;
    EXPECT_EQ(OBJECT_GetObjectIndex(a), 0);
    EXPECT_EQ(OBJECT_GetObjectIndex(nullptr), -1);
    // Any pointer not in the list, even one to unrelated data, answers -1.
    EXPECT_EQ(OBJECT_GetObjectIndex(reinterpret_cast<CObject*>(&g_log)), -1);
}

TEST_F(ObjectList, CreatingWithoutATypeIsARecoverableError)
{
    try {
        OBJECT_CreateObject(nullptr);
        FAIL() << "no error";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "OBJECT_CreateObject: Tried to create an object without a type!");
    }
}

TEST_F(ObjectList, IteratorsMatchTypeChainsAndMapObjectTags)
{
    // Kept alive for the whole test, so the map-object types use the test map-object class with
    // its tag field.
    TestMapObjectClass mapObjects;
    TEST_BuildTypes({{"a.txt", "Imp : MapObject { }"}});
    auto make = [](const char* type, uint16_t tag) {
        TestMapObject* object = static_cast<TestMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        object->tag = tag;
        return object;
    };
    TestMapObject* m0 = make("MapObject", 0);
    // A weapon is a plain object, not a map object, so the tag iterators below skip it.
    CObject* weapon = OBJECT_CreateObject(OBJECTTYPE_FindType("WeaponObject"));
    TestMapObject* imp5 = make("Imp", 5);
    TestMapObject* removed = make("Imp", 0);
    TestMapObject* light0 = make("LightObject", 0);
    // Queued for removal, so no iterator returns it even though the list holds it until the next
    // tick.
    OBJECT_RemoveObject(removed);

    auto walk = [](CObjectIterator iterator) {
        std::vector<CObject*> found;
        while (CObject* object = iterator.Next())
            found.push_back(object);
        return found;
    };
    // A type name matches its kind: MapObject also yields Imp and LightObject, which descend from
    // it, and lookup ignores case.
    EXPECT_EQ(walk(CObjectIterator("MapObject")), (std::vector<CObject*>{m0, imp5, light0}));
    EXPECT_EQ(walk(CObjectIterator("imp")), (std::vector<CObject*>{imp5}));
    EXPECT_EQ(walk(CObjectIterator("Object")), (std::vector<CObject*>{m0, weapon, imp5, light0}));
    // A tag iterator takes map objects only, never weapons or other plain objects.
    EXPECT_EQ(walk(CObjectIterator("Object", 0)), (std::vector<CObject*>{m0, light0}));
    // Tag 5 picks Imp alone among the map objects.
    EXPECT_EQ(walk(CObjectIterator("Object", 5)), (std::vector<CObject*>{imp5}));
    // An unknown type name yields nothing rather than an error.
    EXPECT_EQ(walk(CObjectIterator("NoSuchType")), std::vector<CObject*>{});

    // Next keeps its place in the list, so an object made after iteration starts is still reached.
    CObjectIterator iterator("Imp");
    EXPECT_EQ(iterator.Next(), imp5);
    TestMapObject* late = make("Imp", 1);
    EXPECT_EQ(iterator.Next(), late);
    EXPECT_EQ(iterator.Next(), nullptr);
    // Past the end it keeps answering nullptr; Reset starts again from the first object.
    EXPECT_EQ(iterator.Next(), nullptr);
    iterator.Reset();
    EXPECT_EQ(iterator.Next(), imp5);
}

TEST_F(ObjectList, SavedListLoadsBackWithReferencesResolved)
{
    TestMapObjectClass mapObjects;
    // Grunt replaces Imp, so creating an Imp below makes a Grunt.
    TEST_BuildTypes({{"a.txt", "Imp : MapObject { }\nGrunt : Imp replaces Imp { }"}});
    TestMapObject* first = static_cast<TestMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
    OBJECT_CreateObject(OBJECTTYPE_FindType("Object"));
    TestMapObject* grunt = static_cast<TestMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("Imp")));
    first->value = 7;
    // The two map objects point at each other, so the load must turn saved references back into
    // pointers to the newly made objects.
    first->link = grunt;
    grunt->value = -3;
    grunt->link = first;

    CMemoryFile stream;
    OBJECT_SaveObjectList(stream);
    OBJECT_DeleteAllObjects();
    // Rewinds to read back what was just written.
    stream.Seek(0, 0);
    OBJECT_LoadObjectList(stream);
    // The load reads the whole stream, no more and no less.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    stream.Close();

    ASSERT_EQ(OBJECT_GetNumObjects(), 3);
    TestMapObject* first2 = static_cast<TestMapObject*>(OBJECT_GetObject(0));
    // Index 2 is the Grunt: the plain Object keeps its place at 1.
    TestMapObject* grunt2 = static_cast<TestMapObject*>(OBJECT_GetObject(2));
    EXPECT_STREQ(first2->type->name, "MapObject");
    EXPECT_STREQ(OBJECT_GetObject(1)->type->name, "Object");
    // Saved as a Grunt, found by that name, created as it again.
    EXPECT_STREQ(grunt2->type->name, "Grunt");
    EXPECT_EQ(first2->value, 7);
    EXPECT_EQ(first2->link, grunt2);
    EXPECT_EQ(grunt2->value, -3);
    EXPECT_EQ(grunt2->link, first2);
}

TEST_F(ObjectList, EmptyListSavesACountOfZeroAndLoadStillFixesUpObjects)
{
    TestMapObjectClass mapObjects;
    TEST_BuildTypes({});
    CMemoryFile stream;
    OBJECT_SaveObjectList(stream);
    // An empty list is four bytes, the 32-bit count alone.
    ASSERT_EQ(stream.GetSize(), 4);
    stream.Seek(0, 0);
    EXPECT_EQ(STREAM_ReadU32(stream), 0u);

    TestMapObject* present = static_cast<TestMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
    // linkIndex 0 names the first object; the load's fix-up turns it into a pointer to present
    // even though it read no objects.
    present->linkIndex = 0;
    stream.Seek(0, 0);
    OBJECT_LoadObjectList(stream);
    stream.Close();
    EXPECT_EQ(OBJECT_GetNumObjects(), 1);
    EXPECT_EQ(present->link, present);
}

TEST_F(ObjectList, BrokenSavedListsAreRefused)
{
    TEST_BuildTypes({});
    auto load = [](const std::string& bytes) -> std::string {
        CMemoryFile stream;
        stream.Write(bytes.data(), int32_t(bytes.size()));
        stream.Seek(0, 0);
        std::string error;
        try {
            OBJECT_LoadObjectList(stream);
        } catch (const CRecoverableError& e) {
            error = e.Text();
        }
        stream.Close();
        return error;
    };
    const std::string refused = "OBJECT_CreateObject: Tried to create an object without a type!";
    // Little-endian 32-bit value: 9 gives the bytes 9, 0, 0, 0.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // Each stream is a count, then a name length and the name; an unknown name, an overlong one
    // and a huge length all end as a creation without a type.
    EXPECT_EQ(load(u32(1) + u32(9) + "NoSuchOne"), refused);
    EXPECT_EQ(load(u32(1) + u32(40) + std::string(40, 'O')), refused); // longer than any type name
    // A length of 0xFFFFFFFF with no name bytes after it.
    EXPECT_EQ(load(u32(1) + u32(0xFFFFFFFF)), refused);
    EXPECT_EQ(load(u32(2) + u32(6) + "Object"), refused); // the stream ends before the second
    // Only the Object read by the last stream stays; the refused loads before it left no object
    // behind.
    EXPECT_EQ(OBJECT_GetNumObjects(), 1);
}
