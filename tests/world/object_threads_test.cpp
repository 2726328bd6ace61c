/*
 * Tests how OBJECT_TickObjects runs each object's serial Tick and its ThreadedTick on worker
 * threads. WorkObject records tick counts, the worker's thread id and a sum that gives each tick
 * some work, and its fail flag makes ThreadedTick throw. The first test checks the split of 202
 * objects across eight workers by index stride, and that ticking works again after
 * OBJECT_Destruct. The second checks that a worker's error reaches the caller as CRecoverableError
 * while the other objects are still ticked.
 */
#include "core/error.h"
#include "core/text.h"
#include "tests/world/class_type.h"
#include "tests/world/world_test_support.h"
#include "world/object.h"
#include "world/object_type.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Each object's threaded tick writes only its own fields.
class WorkObject final : public CObject {
public:
    int32_t ticks = 0;
    int32_t serialTicks = 0;
    uint64_t sum = 0;
    std::thread::id thread;
    bool fail = false;
};

WorkObject* Work(CObject* object)
{
    return static_cast<WorkObject*>(object);
}

ObjectType MakeWorkType()
{
    ObjectType type = TEST_ClassType<WorkObject>("Work");
    type.Tick = [](CObject* o) { ++Work(o)->serialTicks; };
    type.ThreadedTick = [](CObject* o) {
        WorkObject* object = Work(o);
        if (object->fail)
            ERROR_ThrowError("%s: failed on a worker", "WorkObject");
        // The throw above leaves ticks unchanged for a failing object.
        ++object->ticks;
        object->thread = std::this_thread::get_id();
        for (uint64_t i = 0; i < 1000; ++i)
            object->sum += i * uint64_t(object->ticks);
    };
    return type;
}

class ObjectThreads : public WorldTest {
protected:
    ObjectType m_type = MakeWorkType(); // outlives the objects, deleted at TearDown
};

} // namespace

TEST_F(ObjectThreads, ConcurrentThreadedTickSplitsObjectsByStrideOverEightWorkers)
{
    std::vector<WorkObject*> objects;
    // After the removal, 202 objects remain over 8 workers. Stride k takes indices k, k+8 and so
    // on, so strides 0 and 1 get 26 objects and the other six get 25.
    for (int i = 0; i < 203; ++i)
        objects.push_back(Work(OBJECT_CreateObject(&m_type)));
    // The count is already 202 after the first tick, so the removal takes effect before the
    // threaded pass.
    OBJECT_RemoveObject(objects[5]); // deleted before the threaded pass
    for (int tick = 1; tick <= 3; ++tick) {
        OBJECT_TickObjects();
        ASSERT_EQ(OBJECT_GetNumObjects(), 202);
        std::set<std::thread::id> workers;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            const WorkObject* object = Work(OBJECT_GetObject(i));
            EXPECT_EQ(object->ticks, tick);
            EXPECT_EQ(object->serialTicks, tick);
            // ThreadedTick never runs on the calling thread.
            EXPECT_NE(object->thread, std::this_thread::get_id());
            // Objects k, k+8, k+16, ... share a worker; neighbours do not.
            if (i >= 8) {
                EXPECT_EQ(object->thread, Work(OBJECT_GetObject(i - 8))->thread) << i;
            }
            workers.insert(object->thread);
        }
        // Exactly eight distinct workers each tick.
        EXPECT_EQ(workers.size(), 8u);
    }
    OBJECT_Destruct(); // stops the workers; the next tick starts them again
    objects.clear();
    objects.push_back(Work(OBJECT_CreateObject(&m_type)));
    // After the workers were stopped, a new object is still ticked exactly once.
    OBJECT_TickObjects();
    EXPECT_EQ(objects[0]->ticks, 1);
}

TEST_F(ObjectThreads, ConcurrentWorkerErrorIsRaisedOnTheMainThread)
{
    for (int i = 0; i < 20; ++i)
        OBJECT_CreateObject(&m_type);
    // Two objects fail, and a single error with that text is expected.
    Work(OBJECT_GetObject(3))->fail = true;
    Work(OBJECT_GetObject(12))->fail = true;
    try {
        OBJECT_TickObjects();
        FAIL() << "no error";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "WorkObject: failed on a worker");
    }
    // Every other object was still ticked, and the workers go on.
    EXPECT_EQ(Work(OBJECT_GetObject(4))->ticks, 1);
    Work(OBJECT_GetObject(3))->fail = false;
    Work(OBJECT_GetObject(12))->fail = false;
    OBJECT_TickObjects();
    // Object 3's failed tick did not count, so this second pass leaves it at 1.
    EXPECT_EQ(Work(OBJECT_GetObject(3))->ticks, 1);
    EXPECT_EQ(Work(OBJECT_GetObject(4))->ticks, 2);
}
