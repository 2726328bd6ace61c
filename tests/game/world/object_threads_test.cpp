#include "core/error.h"
#include "core/text.h"
#include "tests/support/test_support.h"
#include "tests/game/world/class_type.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/object_workers.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <map>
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
    std::set<int> cores; // the cores its threaded ticks ran on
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
        ++object->ticks;
        object->thread = std::this_thread::get_id();
        object->cores.insert(sched_getcpu());
        for (uint64_t i = 0; i < 1000; ++i)
            object->sum += i * uint64_t(object->ticks);
    };
    return type;
}

class ObjectThreads : public WorldTest {
protected:
    // Keeps the process to the first two of its cores (all: the mask it had,
    // two: the new one), with the worker pool stopped: the pool starts on the
    // next run, for the cores it finds then, and its threads inherit the
    // narrowed mask. False with fewer than two cores.
    static bool NarrowToTwoCores(cpu_set_t& all, cpu_set_t& two)
    {
        if (sched_getaffinity(0, sizeof(all), &all) != 0 || CPU_COUNT(&all) < 2)
            return false;
        CPU_ZERO(&two);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
            if (CPU_ISSET(cpu, &all))
                CPU_SET(cpu, &two);
        OBJECTWORKERS_Stop();
        return sched_setaffinity(0, sizeof(two), &two) == 0;
    }

    ObjectType m_type = MakeWorkType(); // outlives the objects, deleted at TearDown
};

} // namespace

TEST_F(ObjectThreads, ConcurrentThreadedTickSplitsObjectsByStrideOverTheWorkers)
{
    std::vector<WorkObject*> objects;
    for (int i = 0; i < 203; ++i)
        objects.push_back(Work(OBJECT_CreateObject(&m_type)));
    OBJECT_RemoveObject(objects[5]); // deleted before the threaded pass
    for (int tick = 1; tick <= 3; ++tick) {
        OBJECT_TickObjects();
        ASSERT_EQ(OBJECT_GetNumObjects(), 202);
        std::set<std::thread::id> workers;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            const WorkObject* object = Work(OBJECT_GetObject(i));
            EXPECT_EQ(object->ticks, tick);
            EXPECT_EQ(object->serialTicks, tick);
            EXPECT_NE(object->thread, std::this_thread::get_id());
            // Objects k, k+8, k+16, ... share a worker; neighbours do not.
            if (i >= 8) {
                EXPECT_EQ(object->thread, Work(OBJECT_GetObject(i - 8))->thread) << i;
            }
            workers.insert(object->thread);
        }
        // One worker for each core the test may run on, at most eight.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        ASSERT_EQ(sched_getaffinity(0, sizeof(cores), &cores), 0);
        EXPECT_EQ(workers.size(), size_t(std::min(CPU_COUNT(&cores), 8)));
    }
    OBJECT_Destruct(); // stops the workers; the next tick starts them again
    objects.clear();
    objects.push_back(Work(OBJECT_CreateObject(&m_type)));
    OBJECT_TickObjects();
    EXPECT_EQ(objects[0]->ticks, 1);
}

TEST_F(ObjectThreads, ConcurrentWorkerErrorIsRaisedOnTheMainThread)
{
    for (int i = 0; i < 20; ++i)
        OBJECT_CreateObject(&m_type);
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
    EXPECT_EQ(Work(OBJECT_GetObject(3))->ticks, 1);
    EXPECT_EQ(Work(OBJECT_GetObject(4))->ticks, 2);
}

// On two cores (a taskset, a container's share) the slices run on two
// threads, four each, rather than eight threads queueing for two cores; every
// object is still ticked once per pass and objects k, k+8, ... still share
// a thread.
TEST_F(ObjectThreads, ConcurrentWorkersFollowTheCoresTheProcessMayRunOn)
{
    cpu_set_t all, two;
    if (!NarrowToTwoCores(all, two))
        TEST_SKIP_WITHOUT("two cores");
    for (int i = 0; i < 37; ++i)
        OBJECT_CreateObject(&m_type);
    for (int tick = 1; tick <= 2; ++tick) {
        OBJECT_TickObjects();
        std::map<std::thread::id, int> perThread;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            const WorkObject* object = Work(OBJECT_GetObject(i));
            EXPECT_EQ(object->ticks, tick);
            EXPECT_NE(object->thread, std::this_thread::get_id());
            if (i >= 8) {
                EXPECT_EQ(object->thread, Work(OBJECT_GetObject(i - 8))->thread) << i;
            }
            ++perThread[object->thread];
        }
        EXPECT_EQ(perThread.size(), 2u);
    }
    OBJECTWORKERS_Stop();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
}

// With a thread for each core, each keeps to a core of its own: the two
// never queue on one core while the other idles.
TEST_F(ObjectThreads, ConcurrentWorkersKeepToACoreEach)
{
    cpu_set_t all, two;
    if (!NarrowToTwoCores(all, two))
        TEST_SKIP_WITHOUT("two cores");
    for (int i = 0; i < 64; ++i)
        OBJECT_CreateObject(&m_type);
    for (int tick = 0; tick < 20; ++tick)
        OBJECT_TickObjects();
    std::map<std::thread::id, std::set<int>> coresOfThread;
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const WorkObject* object = Work(OBJECT_GetObject(i));
        coresOfThread[object->thread].insert(object->cores.begin(), object->cores.end());
    }
    OBJECTWORKERS_Stop();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    ASSERT_EQ(coresOfThread.size(), 2u);
    std::set<int> used;
    for (const auto& [thread, cores] : coresOfThread) {
        EXPECT_EQ(cores.size(), 1u);
        for (int core : cores) {
            EXPECT_TRUE(CPU_ISSET(core, &two)) << core;
            used.insert(core);
        }
    }
    EXPECT_EQ(used.size(), 2u);
}
