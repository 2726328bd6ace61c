// Mesh map objects on a real animation controller: cross-fades and their
// weights, the animation clock and its events, speeds and the world's time
// scale, the look-delta turn, set-up during play, the seam's mesh entries
// and the saved record.
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "gfx/animation_controller.h"
#include "gfx/frame_hierarchy.h"
#include "tests/game/play/mesh_world.h"
#include "tests/game/play/object_record_support.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Splitter and Splinter name each other as their projectile, so a precache must follow the cycle
// and stop. Misfire and Giver name a projectile type and an item that nothing defines, to draw the
// precache errors. Rig carries the mesh, the counter script and two walk callbacks at 0.25 s and
// 0.75 s that send footstep.
const char* const DEFINITIONS = R"(
// Fires itself; its splinters fire it back.
Splitter : MeshMapObject
{
    mesh = "rig.x"
    projectile = "Splinter"
    giveitem = Splitter, 1
}
Splinter : MeshMapObject
{
    projectile = "Splitter"
}
Misfire : MeshMapObject
{
    mesh = "rig.x"
    projectile = "NoSuchType"
}
Giver : MeshMapObject
{
    mesh = "rig.x"
    giveitem = NoSuchItem, 2
}
Rig : MeshMapObject
{
    mesh = "rig.x"
    health = 30
    + nogravity
    script = "counter.txt"
    animcallback = "walk", 0.25, "footstep"
    animcallback = "walk", 0.75, "footstep"
}
)";

// Counts the animation events the object hears.
const char* const COUNTER = R"(
int almost;
int over;
int steps;

event_instant("animation almost over")
{
    almost += 1;
}

event_instant("animation over")
{
    over += 1;
}

event_instant("footstep")
{
    steps += 1;
}

state spawn
{
    onenter
    {
        almost = 0;
        over = 0;
        steps = 0;
    }
    mainloop
    {
        delay(1);
    }
}
)";

// Each test gets a fresh MeshWorld with the test map running, so created objects load their mesh
// at once. TearDown destroys it, deleting objects and meshes and resetting the time scale before
// the next test.
class MeshObjects : public testing::Test {
protected:
    void SetUp() override { m_world = std::make_unique<MeshWorld>(DEFINITIONS, Scripts(), true); }
    void TearDown() override { m_world.reset(); }
    static std::vector<GameFile> Scripts() { return {{"counter.txt", COUNTER}}; }

    // Reads one track of the object's controller by index. The cross-fade tests pass activeTrack
    // and 1 - activeTrack, so they expect the controller to switch between tracks 0 and 1.
    static GfxTrackDesc Track(CMeshMapObject* object, uint32_t track)
    {
        GfxTrackDesc desc{};
        object->animationController->GetTrackDesc(track, &desc);
        return desc;
    }

    // Serializes through the type's Save and copies the memory file's bytes into a string before
    // Close, so the result outlives the stream.
    static std::string Saved(CMeshMapObject* object)
    {
        CMemoryFile stream;
        object->type->Save(object, stream);
        std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        stream.Close();
        return bytes;
    }

    // Loads the bytes into the object; false when the saved game is refused.
    static bool Load(CMeshMapObject* object, std::string bytes)
    {
        CMemoryFile stream;
        // bytes is taken by value, so the buffer attached here is this call's own copy and the
        // caller's string is left as it was.
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        try {
            object->type->Load(object, stream);
        } catch (const CRecoverableError&) {
            return false;
        }
        // AfterLoad runs only when Load did not throw, so a refused record never reaches it.
        object->type->AfterLoad(object);
        return true;
    }

    // The yaw, in degrees, the named frame of the object faces.
    static double FrameYaw(CMeshMapObject* object, const char* name)
    {
        // The frame is looked up in the object's own frameCopy, so it reflects the pose computed
        // for this object.
        const MeshFrame* frame = static_cast<const MeshFrame*>(GFX_FrameFind(object->frameCopy, name));
        EXPECT_NE(frame, nullptr) << name;
        // A missing frame is already a recorded failure; returning 0 keeps the caller from reading
        // through null.
        if (!frame)
            return 0;
        // The third row is where the frame sends the z axis; atan2(x, z) makes it a yaw about y.
        // For example, a row of (1, 0, 0) gives atan2(1, 0) = 90 degrees.
        return std::atan2(frame->combinedMatrix.m[2][0], frame->combinedMatrix.m[2][2]) * 180.0 / 3.14159265358979;
    }

    std::unique_ptr<MeshWorld> m_world;
};

} // namespace

TEST_F(MeshObjects, ACrossFadeMovesTheWeightFromTheOldTrackToTheNewOneOverAQuarterSecond)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    ASSERT_NE(rig->animationController, nullptr);
    ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP));
    // Thirty ticks of walk come first, so there is a playing track to fade from.
    MeshWorld::Tick(rig, 30);
    ASSERT_TRUE(rig->SetAnimation("attack", -1, 0));
    EXPECT_DOUBLE_EQ(rig->blendTime, 0.25);
    // SetAnimation has just made the new track active, so the old one is the other of the two.
    const uint32_t from = uint32_t(1 - rig->activeTrack), to = uint32_t(rig->activeTrack);
    bool faded = false;
    // At 60 ticks per second the quarter second ends at tick 15, so 24 ticks cover the fade and go
    // past it.
    for (int tick = 1; tick <= 24; ++tick) {
        MeshWorld::Tick(rig, 1);
        rig->UpdateAnimation();
        // The expected share of the new track: after 6 ticks animationTime is 0.1, giving 0.4 for
        // the new track and 0.6 for the old. It clamps at 1 once the fade is done.
        const double share = std::min(rig->animationTime / 0.25, 1.0);
        const GfxTrackDesc old = Track(rig, from), fresh = Track(rig, to);
        EXPECT_NEAR(fresh.weight, share, 1e-4) << tick;
        EXPECT_TRUE(fresh.enable) << tick;
        if (rig->animationTime < 0.25) {
            EXPECT_NEAR(old.weight, 1.0 - share, 1e-4) << tick;
            EXPECT_TRUE(old.enable) << tick;
        } else {
            // From 0.25 s on, the old track is disabled rather than left at weight zero.
            EXPECT_FALSE(old.enable) << tick;
            faded = true;
        }
    }
    EXPECT_TRUE(faded);
}

TEST_F(MeshObjects, TheFadeIsAQuarterSecondOrWhatIsLeftOfAnAnimationPlayedOnce)
{
    // Each case plays first for ticks ticks at 60 per second, then switches to a looping walk. The
    // fade is the smaller of 0.25 s and what remains of a once-played animation; for example,
    // attack after 54 ticks is at 0.9 s of 1.0 s, leaving 0.1 s.
    const struct {
        const char* first;
        int32_t firstFlags;
        int ticks;
        int32_t secondFlags;
        double blend;
    } cases[] = {
        {"attack", 0, 54, 0, 0.1},                     // 0.1 s before its end
        {"attack", 0, 12, 0, 0.25},                    // plenty left
        {"walk", MESHANIM_FLAG_LOOP, 57, 0, 0.25},     // a loop has no end
        {"walk", MESHANIM_FLAG_LOOP, 30, MESHANIM_FLAG_NOBLEND, 0.0},
        {"attack", 0, 70, 0, 0.0},                     // over: nothing left to fade from
    };
    for (const auto& c : cases) {
        CMeshMapObject* rig = MeshWorld::Create("Rig");
        ASSERT_TRUE(rig->SetAnimation(c.first, -1, c.firstFlags));
        MeshWorld::Tick(rig, c.ticks);
        ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP | c.secondFlags));
        EXPECT_NEAR(rig->blendTime, c.blend, 1e-5) << c.first << " " << c.ticks;
        // Whatever came before, the new walk starts looping from time zero.
        EXPECT_EQ(rig->animationState, MESHANIM_LOOPING);
        EXPECT_EQ(rig->animationTime, 0.0);
        // Each case removes its rig so the next one starts on a new object.
        OBJECT_RemoveObject(rig);
    }
}

TEST_F(MeshObjects, AnAnimationPlayedOnceIsAlmostOverAtThreeQuartersAndOverAtItsEnd)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    ASSERT_TRUE(rig->SetAnimation("attack", -1, 0));
    EXPECT_EQ(rig->animationState, MESHANIM_ONCE);
    EXPECT_DOUBLE_EQ(rig->animationLength, 1.0);
    // These hold the ticks at which the state changes; -1 stays when a change never happens.
    int almostTick = -1, overTick = -1;
    double before = 0;
    for (int tick = 1; tick <= 80; ++tick) {
        // The state and time from before the tick are kept, so the tick that crosses 0.75 s or 1.0
        // s can be caught.
        const int32_t state = rig->animationState;
        before = rig->animationTime;
        MeshWorld::Tick(rig, 1);
        if (state == MESHANIM_ONCE && rig->animationState == MESHANIM_ALMOST_OVER) {
            almostTick = tick;
            EXPECT_LT(before, 0.75);
            EXPECT_GE(rig->animationTime, 0.75);
        }
        if (state == MESHANIM_ALMOST_OVER && rig->animationState == MESHANIM_OVER) {
            overTick = tick;
            EXPECT_LT(before, 1.0);
            EXPECT_GE(rig->animationTime, 1.0);
        }
    }
    // 0.75 s at 60 ticks per second is tick 45.
    EXPECT_EQ(almostTick, 45);
    // The last quarter second adds up in single precision, a tick late.
    EXPECT_NEAR(overTick, 60, 1);
    EXPECT_EQ(rig->animationState, MESHANIM_OVER);
    // Each event reached the script once, though the animation is held for twenty more ticks after
    // its end.
    EXPECT_EQ(MeshWorld::Variable(rig, "almost"), 1);
    EXPECT_EQ(MeshWorld::Variable(rig, "over"), 1);
    // Held at its last frame.
    rig->UpdateAnimation();
    const GfxTrackDesc held = Track(rig, uint32_t(rig->activeTrack));
    EXPECT_NEAR(held.position, 1.0 - 0.00001, 1e-9);
    EXPECT_FLOAT_EQ(held.weight, 1.0f);
}

TEST_F(MeshObjects, TheWorldsTimeScaleSlowsTheAnimationUnlessTheFlagsAreExactlyNofreeze)
{
    // step is the animation time added per tick: 1/60 s times the world's time scale. Only flags
    // equal to MAPOBJECT_NOFREEZE alone keep the full 1/60; NOFREEZE together with NOGRAVITY is
    // still slowed.
    const struct {
        uint32_t flags;
        float scale;
        double step;
    } cases[] = {
        {MAPOBJECT_NOGRAVITY, 0.5f, 0.5 / 60},
        {MAPOBJECT_NOFREEZE, 0.5f, 1.0 / 60},
        {MAPOBJECT_NOFREEZE | MAPOBJECT_NOGRAVITY, 0.5f, 0.5 / 60},
        {MAPOBJECT_NOGRAVITY, 1.0f, 1.0 / 60},
    };
    for (const auto& c : cases) {
        MAP_SetTimeScale(c.scale);
        CMeshMapObject* rig = MeshWorld::Create("Rig");
        // The case's flags replace the Rig's own, including the nogravity it is defined with.
        rig->mapFlags = c.flags;
        ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP));
        MeshWorld::Tick(rig, 10);
        // For example, ten ticks at scale 0.5 give 10 × 0.5 / 60 ≈ 0.0833 s.
        EXPECT_NEAR(rig->animationTime, 10 * c.step, 1e-6) << std::hex << c.flags << " " << c.scale;
        OBJECT_RemoveObject(rig);
    }
    // The time scale is global, so it goes back to 1.0 before the next test.
    MAP_SetTimeScale(1.0f);
}

TEST_F(MeshObjects, ALengthInTicksSetsTheSpeedAndNoneOrZeroTicksPlayTheAnimationAsMade)
{
    // For the one-second attack the speed is 60 / ticks: 30 ticks give 2.0 and 120 give 0.5. Both
    // -1 and 0 keep speed 1.0 and end at tick 60.
    const struct {
        int32_t ticks;
        float speed;
        int overTick;
    } cases[] = {{30, 2.0f, 30}, {120, 0.5f, 120}, {-1, 1.0f, 60}, {0, 1.0f, 60}};
    for (const auto& c : cases) {
        CMeshMapObject* rig = MeshWorld::Create("Rig");
        ASSERT_TRUE(rig->SetAnimation("attack", c.ticks, 0));
        EXPECT_FLOAT_EQ(rig->animationSpeed, c.speed) << c.ticks;
        int overTick = -1;
        // The loop stops at the first tick in the over state; 130 ticks leave room for the slowest
        // case at 120.
        for (int tick = 1; tick <= 130 && overTick < 0; ++tick) {
            MeshWorld::Tick(rig, 1);
            if (rig->animationState == MESHANIM_OVER)
                overTick = tick;
        }
        // A tick either way allows for the time adding up slightly short.
        EXPECT_NEAR(overTick, c.overTick, 1) << c.ticks;
        OBJECT_RemoveObject(rig);
    }
}

TEST_F(MeshObjects, AnUnknownOrEmptyAnimationNameChangesNothing)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP));
    ASSERT_TRUE(rig->SetSecondaryAnimation("blink"));
    // Five ticks into the walk, so a reset of the clock would show.
    MeshWorld::Tick(rig, 5);
    const double time = rig->animationTime;
    for (const char* name : {"run", ""}) {
        EXPECT_FALSE(rig->SetAnimation(name, -1, 0)) << name;
        EXPECT_FALSE(rig->SetSecondaryAnimation(name)) << name;
        EXPECT_FALSE(rig->SetLookDeltaAnimation(name, 10, 20)) << name;
    }
    EXPECT_STREQ(rig->primaryAnimation, "walk");
    EXPECT_STREQ(rig->secondaryAnimation, "blink");
    // A failed look-delta call leaves no look animation set.
    EXPECT_STREQ(rig->lookDeltaAnimation, "");
    EXPECT_EQ(rig->animationState, MESHANIM_LOOPING);
    // The failed calls did not reset the walk's clock.
    EXPECT_EQ(rig->animationTime, time);
    EXPECT_FALSE(rig->SetAnimation("run", -1, 0));
    // The object still takes a valid animation afterwards: 30 ticks for the one-second attack
    // gives speed 2.0.
    EXPECT_TRUE(rig->SetAnimation("attack", 30, 0));
    EXPECT_EQ(rig->animationState, MESHANIM_ONCE);
    EXPECT_FLOAT_EQ(rig->animationSpeed, 2.0f);
}

TEST_F(MeshObjects, TheLoopingWalkSendsItsEventsInEveryRound)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP));
    // The first callback is at 0.25 s, which is tick 15: there is nothing after 14 ticks and one
    // footstep after 16.
    MeshWorld::Tick(rig, 14);
    EXPECT_EQ(MeshWorld::Variable(rig, "steps"), 0);
    MeshWorld::Tick(rig, 2);
    EXPECT_EQ(MeshWorld::Variable(rig, "steps"), 1);
    MeshWorld::Tick(rig, 104); // two seconds in all: 0.25, 0.75, 1.25, 1.75
    EXPECT_EQ(MeshWorld::Variable(rig, "steps"), 4);
    // Another animation's events are not the walk's.
    ASSERT_TRUE(rig->SetAnimation("attack", -1, MESHANIM_FLAG_LOOP));
    // A full second of attack passes 0.25 s and 0.75 s without a footstep, since the callbacks are
    // defined on walk.
    MeshWorld::Tick(rig, 60);
    EXPECT_EQ(MeshWorld::Variable(rig, "steps"), 4);
}

TEST_F(MeshObjects, ABlendOfTenTicksFallsByATenthEachTick)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    // A new object starts with a full blend fraction.
    EXPECT_FLOAT_EQ(rig->blendFraction, 1.0f);
    // Ten ticks of blend: the fraction falls by 0.1 per tick, to 0.9 after one tick and 0 after
    // ten.
    rig->blendDuration = 10;
    for (int tick = 1; tick <= 10; ++tick) {
        MeshWorld::Tick(rig, 1);
        EXPECT_NEAR(rig->blendFraction, 1.0f - 0.1f * float(tick), 1e-6f) << tick;
    }
    // When the blend ends, its duration and elapsed count return to zero, and the fraction stays
    // at 0 on the next tick.
    EXPECT_EQ(rig->blendDuration, 0);
    EXPECT_EQ(rig->blendElapsed, 0);
    MeshWorld::Tick(rig, 1);
    EXPECT_FLOAT_EQ(rig->blendFraction, 0.0f);
}

TEST_F(MeshObjects, AnObjectCreatedDuringPlayLoadsItsMeshAtOnce)
{
    ASSERT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
    // No Rig exists yet, so the mesh is unloaded and its first load can be counted.
    ASSERT_EQ(MESH_FindMesh("rig.x"), nullptr);
    const int loads = m_world->renderer->meshLoads;
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    // meshLoads counts CMeshBuildingRenderer::LoadMesh calls; creating an object during play loads
    // exactly once.
    EXPECT_EQ(m_world->renderer->meshLoads, loads + 1);
    EXPECT_EQ(rig->mesh, MESH_FindMesh("rig.x"));
    ASSERT_NE(rig->mesh, nullptr);
    EXPECT_NE(rig->frameCopy, nullptr);
    EXPECT_NE(rig->animationController, nullptr);
    EXPECT_EQ(rig->scaleComputed, 1);
    EXPECT_FLOAT_EQ(rig->meshScale[1], 1.0f);
    // A second one finds it loaded.
    CMeshMapObject* second = MeshWorld::Create("Rig");
    EXPECT_EQ(m_world->renderer->meshLoads, loads + 1);
    EXPECT_EQ(second->mesh, rig->mesh);
    // The mesh is shared, but each object gets its own frame copy.
    EXPECT_NE(second->frameCopy, rig->frameCopy);
}

TEST(MeshObjectsWhileLoading, AnObjectMadeWhileNoMapRunsWaitsForThePrecache)
{
    // There is no running map, so objects made now get no mesh until the precache steps run.
    MeshWorld world(DEFINITIONS, {{"counter.txt", COUNTER}}, false);
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    EXPECT_EQ(rig->mesh, nullptr);
    EXPECT_EQ(rig->frameCopy, nullptr);
    EXPECT_EQ(world.renderer->meshLoads, 0);
    // The precache links it, its animation on the new controller.
    TEXT_Copy(rig->primaryAnimation, "walk");
    rig->animationState = MESHANIM_LOOPING;
    rig->PrecacheMesh();
    rig->LinkMesh("test", true);
    rig->LinkMeshInstance();
    ASSERT_NE(rig->animationController, nullptr);
    EXPECT_DOUBLE_EQ(rig->animationLength, 1.0);
    GfxTrackDesc track{};
    rig->animationController->GetTrackDesc(0, &track);
    EXPECT_TRUE(track.enable);
}

TEST(MeshObjectsWhileLoading, APrecacheLoadsWhatTheObjectFiresOnceAndRefusesUnknownTypes)
{
    MeshWorld world(DEFINITIONS, {{"counter.txt", COUNTER}}, false);
    CMeshMapObject* splitter = MeshWorld::Create("Splitter");
    // The object count before the precache marks where the temporary objects it makes begin.
    const int32_t objects = OBJECT_GetNumObjects();
    splitter->PrecacheMesh();
    splitter->PrecacheTexture();
    EXPECT_NE(MESH_FindMesh("rig.x"), nullptr);
    // The cycle between Splitter and Splinter still loads rig.x only once, and the precache
    // returns.
    EXPECT_EQ(world.renderer->meshLoads, 1);
    // The temporary objects are queued for deletion, none left live.
    for (int32_t i = objects; i < OBJECT_GetNumObjects(); ++i)
        EXPECT_TRUE(OBJECT_GetObject(i)->flags & OBJECT_FLAG_REMOVED) << i;
    const struct {
        const char* type;
        const char* message;
    } refused[] = {{"Misfire", "CMeshMapObject::PrecacheMesh: Invalid projectile type, \"NoSuchType\"!"},
                   {"Giver", "CMeshMapObject::PrecacheMesh: Invalid give item type, \"NoSuchItem\"!"}};
    // Each refused type must throw FatalErrorThrown; reaching ADD_FAILURE means PrecacheMesh
    // returned instead.
    for (const auto& r : refused) {
        CMeshMapObject* object = MeshWorld::Create(r.type);
        try {
            object->PrecacheMesh();
            ADD_FAILURE() << r.type;
        } catch (const FatalErrorThrown& error) {
            // Only the message is matched, as a substring of what().
            EXPECT_NE(std::string(error.what()).find(r.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(MeshObjects, TheLookDeltaTurnsTheHeadTowardTheTargetAtMostSeventyFiveDegrees)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    CMapObject* marker = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(rig->SetAnimation("walk", -1, MESHANIM_FLAG_LOOP));
    ASSERT_TRUE(rig->SetLookDeltaAnimation("look", 10, 20));
    EXPECT_STREQ(rig->lookDeltaAnimation, "look");
    rig->UpdateAnimation();
    EXPECT_NEAR(FrameYaw(rig, "Head"), FrameYaw(rig, "Hip"), 0.01) << "no target: no turn";
    rig->target = marker;
    // Targets at 90, -90 and 179 degrees lie past the 75-degree limit and are clamped to ±75.
    // Targets at 30 and -45 lie within it, and the head turns about that far.
    const struct {
        double degrees; // where the target is, from the object's yaw
        double turn;    // how far the head turns
        double tolerance; // within the limit the mesh blends its poses' matrices: near the angle
    } cases[] = {{90, 75, 0.01}, {-90, -75, 0.01}, {180 - 1, 75, 0.01}, {30, 30, 8.0}, {-45, -45, 8.0}, {0, 0, 0.01}};
    for (const auto& c : cases) {
        const double radians = c.degrees * 3.14159265358979 / 180.0;
        // The marker sits 200 units away in the x-z plane, at x = sin and z = cos of the angle,
        // shifted into 16.16 fixed point. For example, 90 degrees puts it at (200, 0, 0).
        marker->SetPosition(int32_t(std::sin(radians) * 200.0) << 16, 0, int32_t(std::cos(radians) * 200.0) << 16);
        rig->UpdateAnimation();
        // The head's yaw is measured against the hip's, so the walk's turn of the hip cancels out.
        EXPECT_NEAR(FrameYaw(rig, "Head") - FrameYaw(rig, "Hip"), c.turn, c.tolerance) << c.degrees;
    }
    // A new primary animation ends the look.
    ASSERT_TRUE(rig->SetAnimation("attack", -1, 0));
    EXPECT_STREQ(rig->lookDeltaAnimation, "");
}

TEST_F(MeshObjects, TheSeamFindsBonesCopiesScaleAndFadesTheShadow)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    rig->SetPosition(10 << 16, 0, -4 << 16);
    float m[16];
    // Head is 2 above the rig's origin, so its matrix translates to the object's (10, 0, -4) plus
    // 2 in y; m[12] to m[14] hold that translation.
    ASSERT_TRUE(MESHMAPOBJECT_GetBoneMatrix(rig, "Head", m));
    EXPECT_NEAR(m[12], 10.0f, 1e-4f);
    EXPECT_NEAR(m[13], 2.0f, 1e-4f);
    EXPECT_NEAR(m[14], -4.0f, 1e-4f);
    EXPECT_FALSE(MESHMAPOBJECT_GetBoneMatrix(rig, "Tail", m));

    CMeshMapObject* gib = MeshWorld::Create("Rig");
    rig->scale[0] = 2.0f, rig->meshScale[2] = 3.0f;
    // CopyMeshScale carries both the object scale and the mesh scale over.
    MESHMAPOBJECT_CopyMeshScale(gib, rig);
    EXPECT_FLOAT_EQ(gib->scale[0], 2.0f);
    EXPECT_FLOAT_EQ(gib->meshScale[2], 3.0f);

    rig->UpdateShadow();
    EXPECT_FLOAT_EQ(rig->shadowIntensity, MESHMAPOBJECT_SHADOW_INTENSITY);
    // FadeOutShadow(4) lowers the intensity by a quarter per tick: 0.75, 0.5, 0.25, then 0 at tick
    // 4, where it stays.
    rig->FadeOutShadow(4);
    for (int tick = 1; tick <= 5; ++tick) {
        MeshWorld::Tick(rig, 1);
        EXPECT_NEAR(rig->shadowIntensity, MESHMAPOBJECT_SHADOW_INTENSITY * float(std::max(4 - tick, 0)) / 4.0f, 1e-6f);
    }
    // Once faded, UpdateShadow does not bring the intensity back.
    rig->UpdateShadow();
    EXPECT_FLOAT_EQ(rig->shadowIntensity, 0.0f);
    // Zero ticks drops the shadow at once.
    gib->FadeOutShadow(0);
    EXPECT_FLOAT_EQ(gib->shadowIntensity, 0.0f);
}

TEST_F(MeshObjects, TheShadowFallsOnTheFloorFacingTheLightEachFaceOnce)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    rig->SetPosition(0, 0, 0);
    // With the light along +y, only faces whose plane has a positive b face it.
    rig->lightDirection[0] = 0, rig->lightDirection[1] = 1, rig->lightDirection[2] = 0;
    // The box is in 16.16 fixed point and reaches from 10 units below the origin to 300 above, and
    // 300 to each side.
    rig->shadowBox = Box{-300 << 16, -10 << 16, -300 << 16, 300 << 16, 300 << 16, 300 << 16};
    rig->UpdateShadow();
    ASSERT_FALSE(rig->shadowFaces.empty());
    std::vector<uint32_t> sorted = rig->shadowFaces;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, std::unique returns the end only when no face appears twice.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (uint32_t face : rig->shadowFaces)
        EXPECT_GT(MAP_GetFace(face)->plane.b, 0) << face; // only faces that look up, toward the light
}

TEST_F(MeshObjects, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    CMeshMapObject* rig = MeshWorld::Create("Rig");
    rig->SetPosition(3 << 16, 0, 5 << 16);
    ASSERT_TRUE(rig->SetAnimation("attack", -1, 0));
    ASSERT_TRUE(rig->SetSecondaryAnimation("blink"));
    // Twenty ticks into attack, so the saved clock is not at zero.
    MeshWorld::Tick(rig, 20);
    // The blend and the 12-tick turn are set three ticks before saving, so blendElapsed saves as
    // 3.
    rig->blendDuration = 10;
    rig->StartTurn(0, 12);
    rig->SetAngle(0, 0x20000000);
    MeshWorld::Tick(rig, 3);
    rig->shadowBox = Box{1, 2, 3, 4, 5, 6};
    TEXT_Copy(rig->customShaderTechnique, "Thing_NoShading");
    const std::string first = Saved(rig);

    CMeshMapObject* copy = MeshWorld::Create("Rig");
    ASSERT_TRUE(Load(copy, first));
    // Saving the loaded copy must give the same record byte for byte.
    EXPECT_EQ(Saved(copy), first);
    EXPECT_STREQ(copy->primaryAnimation, "attack");
    EXPECT_STREQ(copy->secondaryAnimation, "blink");
    EXPECT_EQ(copy->animationTime, rig->animationTime);
    EXPECT_EQ(copy->blendElapsed, 3);
    EXPECT_EQ(copy->turnDuration[0], 12);
    EXPECT_EQ(copy->transformDirty, 1);
    // The animation goes on where it was once the tracks are set again.
    copy->ApplyAnimationSets();
    EXPECT_DOUBLE_EQ(copy->animationLength, 1.0);

    // Every record cut short in the mesh object's part is refused, and so is
    // a text longer than its field.
    CMemoryFile mapPart;
    static_cast<CMapObject*>(rig)->Save(mapPart);
    // The record starts with the base map object's part; its length marks where the mesh object's
    // part begins.
    const size_t start = size_t(mapPart.GetSize());
    mapPart.Close();
    // Every prefix from that point up to one byte short of the full record is refused.
    for (size_t length = start; length < first.size(); ++length)
        EXPECT_FALSE(Load(copy, first.substr(0, length))) << length;
    std::string longName = first;
    const size_t at = longName.find("rig.x");
    ASSERT_NE(at, std::string::npos);
    const uint32_t tooLong = 300;
    // The test takes the four bytes before the mesh name as its length and writes 300 there in the
    // host's byte order. The 400 extra bytes keep the stream from simply running out, so the
    // refusal comes from the length alone.
    memcpy(&longName[at - 4], &tooLong, 4);
    longName += std::string(400, 'x');
    EXPECT_FALSE(Load(copy, longName));
}

TEST_F(MeshObjects, TheRenderingBoxCornersAreReadAsThreeNumbersInBraces)
{
    ObjectType* type = OBJECTTYPE_FindType("Splitter");
    ASSERT_NE(type, nullptr);
    // Corners are read into 16.16 fixed point: -2.5 becomes -163840 and 3.5 becomes 229376.
    EXPECT_TRUE(TEST_ParseEntry(type, "renderingboundingboxoffsetmin", "{ -1, -2.5, -3 }"));
    EXPECT_TRUE(TEST_ParseEntry(type, "renderingboundingboxoffsetmax", "{ 1, 2, 3.5 }"));
    const Box& offset = MESHMAPOBJECT_GetDefaults(type)->renderingBoxOffset;
    EXPECT_EQ(offset.minX, -65536);
    EXPECT_EQ(offset.minY, -163840);
    EXPECT_EQ(offset.minZ, -196608);
    EXPECT_EQ(offset.maxX, 65536);
    EXPECT_EQ(offset.maxY, 131072);
    EXPECT_EQ(offset.maxZ, 229376);
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1, 2, 3", "CMeshMapObject::ParseEntry: Expected '{' in renderingboundingboxoffset definition."},
        {"{ 1 2, 3 }", "CMeshMapObject::ParseEntry: Expected ',' in renderingboundingboxoffset definition."},
        {"{ 1, 2, 3 ]", "CMeshMapObject::ParseEntry: Expected '}' in renderingboundingboxoffset definition."},
    };
    FatalErrorCatcher catcher;
    // Each malformed corner must throw with exactly the message given.
    for (const auto& c : cases) {
        try {
            TEST_ParseEntry(type, "renderingboundingboxoffsetmax", c.text);
            ADD_FAILURE() << c.text;
        } catch (const FatalErrorThrown& error) {
            EXPECT_STREQ(error.what(), c.error) << c.text;
        }
        EXPECT_EQ(offset.maxX, 65536) << "a refused corner changes nothing: " << c.text;
    }
}
