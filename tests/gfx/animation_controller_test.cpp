// Animation controllers: track mixing and the priority blend, rotations,
// time and speed, keyed events, the cross-fade the game keys, and clones.
#include "gfx/animation_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Animates output "A" from translation `from` to `to` over one second
// (a single key when they are equal), and "B" when asked.
GfxAnimationSet* MakeSet(const char* name, float from, float to, bool alsoB = false) {
    // Keys sit at 0 and 10 in the set's own units. With the 10.0 passed here, the set's period
    // comes to one second, as the test below reads from GetPeriod().
    GfxAnimationSet* set = nullptr;
    GFX_CreateKeyframedAnimationSet(name, 10.0, &set);
    const GfxKeyVector3 keys[2] = {{0.0f, {from, 0, 0}}, {10.0f, {to, 0, 0}}};
    // The key count is 1 when from equals to, so Here and There each hold one constant key.
    set->RegisterAnimationSRTKeys("A", 0, 0, from == to ? 1 : 2, nullptr, nullptr, keys, nullptr);
    if (alsoB)
        set->RegisterAnimationSRTKeys("B", 0, 0, 1, nullptr, nullptr, keys, nullptr);
    return set;
}

// A controller with outputs A and B and the sets Here (x 0), There (x 10),
// Slide (x 0 to 10 over a second) and OnlyB (animates B alone).
struct Fixture {
    Fixture(u32 tracks = 4, u32 events = 8) {
        // The controller gets 2 outputs and 4 sets, and the fixture registers exactly that many,
        // so both tables are full.
        GFX_CreateAnimationController(2, 4, tracks, events, &controller);
        GFX_MatrixIdentity(&a);
        GFX_MatrixIdentity(&b);
        controller->RegisterAnimationOutput("A", &a);
        controller->RegisterAnimationOutput("B", &b);
        sets[0] = MakeSet("Here", 0, 0);
        sets[1] = MakeSet("There", 10, 10);
        sets[2] = MakeSet("Slide", 0, 10);
        // OnlyB keys B at x 7 and nothing for A, so a track playing it leaves A alone.
        GFX_CreateKeyframedAnimationSet("OnlyB", 10.0, &sets[3]);
        const GfxKeyVector3 key{0.0f, {7, 0, 0}};
        sets[3]->RegisterAnimationSRTKeys("B", 0, 0, 1, nullptr, nullptr, &key, nullptr);
        for (GfxAnimationSet* set : sets)
            controller->RegisterAnimationSet(set);
    }
    ~Fixture() {
        for (GfxAnimationSet* set : sets)
            set->Release();
        controller->Release();
    }
    // A negative set index puts no set on the track.
    void Track(u32 track, int set, float weight, bool enable, GfxPriorityType priority) {
        controller->SetTrackAnimationSet(track, set >= 0 ? sets[set] : nullptr);
        controller->SetTrackWeight(track, weight);
        controller->SetTrackEnable(track, enable);
        controller->SetTrackPriority(track, priority);
    }
    // m[3][0] is the x translation of output A's matrix.
    float X() const { return a.m[3][0]; }
    GfxAnimationController* controller = nullptr;
    GfxAnimationSet* sets[4];
    GfxMatrix a, b;
};

// Indexes into sets, in the order the fixture fills them.
enum { HERE, THERE, SLIDE, ONLYB };

TEST(AnimationController, TracksMixWithinAndAcrossPriorityGroups) {
    struct TrackSetting {
        int set;
        float weight;
        bool enable;
        GfxPriorityType priority;
    };
    struct Case {
        const char* what;
        std::vector<TrackSetting> tracks;
        float blend;
        float x; // NAN: output untouched
    };
    const auto H = GFX_PRIORITY_HIGH, L = GFX_PRIORITY_LOW;
    // Within a group, tracks mix by their share of the weight: 0.25 of There plus 0.75 of Here
    // gives 2.5, and a lone track at weight 0.5 still gives 10. Across groups, the blend b gives
    // high·(1−b) + low·b, so a quarter gives 0·0.75 + 10·0.25 = 2.5. A group without a key for A
    // (OnlyB) yields to the other group entirely.
    const Case cases[] = {
        {"one track", {{THERE, 1, true, H}}, 0.5f, 10},
        {"equal weights", {{THERE, 1, true, H}, {HERE, 1, true, H}}, 0.5f, 5},
        {"shares of the weight", {{THERE, 0.25f, true, H}, {HERE, 0.75f, true, H}}, 0.5f, 2.5f},
        {"weights need not add to 1", {{THERE, 0.5f, true, H}}, 0.5f, 10},
        {"disabled track", {{THERE, 1, false, H}, {HERE, 1, true, H}}, 0.5f, 0},
        {"zero weight", {{THERE, 0, true, H}, {HERE, 1, true, H}}, 0.5f, 0},
        {"groups at the blend", {{HERE, 1, true, H}, {THERE, 1, true, L}}, 0.5f, 5},
        {"blend 0: high only", {{HERE, 1, true, H}, {THERE, 1, true, L}}, 0.0f, 0},
        {"blend 1: low only", {{HERE, 1, true, H}, {THERE, 1, true, L}}, 1.0f, 10},
        {"blend a quarter", {{HERE, 1, true, H}, {THERE, 1, true, L}}, 0.25f, 2.5f},
        {"low group alone", {{THERE, 1, true, L}}, 0.0f, 10},
        {"a low set without the output", {{THERE, 1, true, H}, {ONLYB, 1, true, L}}, 1.0f, 10},
        {"no set", {{-1, 1, true, H}}, 0.5f, NAN},
        {"nothing enabled", {{THERE, 1, false, H}}, 0.5f, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        for (u32 i = 0; i < c.tracks.size(); i++)
            f.Track(i, c.tracks[i].set, c.tracks[i].weight, c.tracks[i].enable, c.tracks[i].priority);
        f.controller->SetPriorityBlend(c.blend);
        // A's x is seeded with 123 so that cases where no track writes the output can be seen
        // untouched.
        f.a.m[3][0] = 123.0f;
        // A zero step applies the mix without moving any track.
        ASSERT_EQ(f.controller->AdvanceTime(0.0), GFX_OK);
        if (std::isnan(c.x))
            EXPECT_EQ(f.X(), 123.0f);
        else
            EXPECT_NEAR(f.X(), c.x, 1e-5f);
    }
}

TEST(AnimationController, RotationsInterpolateSpherically) {
    GfxAnimationController* controller = nullptr;
    GFX_CreateAnimationController(1, 2, 2, 0, &controller);
    GfxMatrix out;
    controller->RegisterAnimationOutput("A", &out);
    GfxQuaternion quarter;
    const GfxVector3 y{0, 1, 0};
    // quarter is a 90° turn about y.
    GFX_QuaternionRotationAxis(&quarter, &y, std::numbers::pi_v<float> / 2);
    const GfxKeyQuaternion turn[2] = {{0.0f, {0, 0, 0, 1}}, {10.0f, quarter}};
    GfxAnimationSet *turning = nullptr, *still = nullptr;
    GFX_CreateKeyframedAnimationSet("Turn", 10.0, &turning);
    // Turn goes from the identity to quarter between its two keys; Still holds quarter alone.
    turning->RegisterAnimationSRTKeys("A", 0, 2, 0, nullptr, turn, nullptr, nullptr);
    GFX_CreateKeyframedAnimationSet("Still", 10.0, &still);
    still->RegisterAnimationSRTKeys("A", 0, 1, 0, nullptr, turn + 1, nullptr, nullptr);
    controller->RegisterAnimationSet(turning);
    controller->RegisterAnimationSet(still);
    struct Case {
        const char* what;
        double position;
        bool second;
        float angle;
    };
    // Halfway through the one-second turn gives pi/4, and a quarter of the way gives pi/8. At
    // position 0, Turn is the identity, and mixing it with Still (pi/2) at equal weight gives the
    // spherical midpoint, pi/4.
    const Case cases[] = {
        {"between keys", 0.5, false, std::numbers::pi_v<float> / 4},
        {"a quarter of the way", 0.25, false, std::numbers::pi_v<float> / 8},
        {"against a still track of equal weight", 0.0, true, std::numbers::pi_v<float> / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tracks are set again in each case because one controller serves all three.
        controller->SetTrackAnimationSet(0, turning);
        controller->SetTrackEnable(0, true);
        controller->SetTrackPosition(0, c.position);
        controller->SetTrackAnimationSet(1, still);
        controller->SetTrackEnable(1, c.second);
        controller->AdvanceTime(0.0);
        GfxMatrix expected;
        GFX_MatrixRotationY(&expected, c.angle);
        for (int k = 0; k < 16; k++)
            EXPECT_NEAR(out.m[k / 4][k % 4], expected.m[k / 4][k % 4], 1e-5f) << k;
    }
    turning->Release();
    still->Release();
    controller->Release();
}

TEST(AnimationController, TracksMoveWithTimeAndSpeedAndLoop) {
    Fixture f;
    f.Track(0, SLIDE, 1, true, GFX_PRIORITY_HIGH);
    f.Track(1, SLIDE, 1, false, GFX_PRIORITY_HIGH);
    // At speed 0.5, half a second moves track 0 to 0.25 s, where Slide is at x 2.5.
    f.controller->SetTrackSpeed(0, 0.5f);
    f.controller->AdvanceTime(0.5);
    GfxTrackDesc desc;
    f.controller->GetTrackDesc(0, &desc);
    EXPECT_DOUBLE_EQ(desc.position, 0.25);
    EXPECT_NEAR(f.X(), 2.5f, 1e-5f);
    f.controller->GetTrackDesc(1, &desc);
    EXPECT_DOUBLE_EQ(desc.position, 0.0); // disabled tracks stand still
    EXPECT_DOUBLE_EQ(f.controller->GetTime(), 0.5);
    // Past the period the set starts over.
    f.controller->SetTrackSpeed(0, 1.0f);
    // Another second at speed 1 takes the track to 1.25 s, which wraps to 0.25 in the one-second
    // period, giving 2.5 again. Likewise, -0.25 wraps forward to 0.75.
    f.controller->AdvanceTime(1.0);
    EXPECT_NEAR(f.X(), 2.5f, 1e-4f);
    EXPECT_DOUBLE_EQ(f.sets[SLIDE]->GetPeriod(), 1.0);
    EXPECT_NEAR(f.sets[SLIDE]->GetPeriodicPosition(-0.25), 0.75, 1e-12);
    // The last moment of a period shows the last key.
    f.controller->SetTrackPosition(0, 1.0 - 0.00001);
    f.controller->AdvanceTime(0.0);
    EXPECT_NEAR(f.X(), 10.0f, 1e-3f);
    // ResetTime zeroes the controller's clock but leaves track positions where they are.
    f.controller->ResetTime();
    EXPECT_DOUBLE_EQ(f.controller->GetTime(), 0.0);
    f.controller->GetTrackDesc(0, &desc);
    EXPECT_NEAR(desc.position, 1.0, 1e-4); // positions stay
}

TEST(AnimationController, KeyedEventsChangeTracksOverTime) {
    using Get = std::function<double(Fixture&)>;
    const Get weight = [](Fixture& f) {
        GfxTrackDesc d;
        f.controller->GetTrackDesc(0, &d);
        return (double)d.weight;
    };
    const Get speed = [](Fixture& f) {
        GfxTrackDesc d;
        f.controller->GetTrackDesc(0, &d);
        return (double)d.speed;
    };
    const Get position = [](Fixture& f) {
        GfxTrackDesc d;
        f.controller->GetTrackDesc(0, &d);
        return d.position;
    };
    const Get enable = [](Fixture& f) {
        GfxTrackDesc d;
        f.controller->GetTrackDesc(0, &d);
        return d.enable ? 1.0 : 0.0;
    };
    const Get blend = [](Fixture& f) { return (double)f.controller->GetPriorityBlend(); };
    struct Case {
        const char* what;
        std::function<GfxEventHandle(GfxAnimationController*)> key;
        Get value;
        std::vector<std::pair<double, double>> expected; // (time, value)
    };
    // In KeyTrackWeight the arguments after the track are the new value, the start time, the
    // duration and the transition. Linear from 1 to 0 over 2 s starting at 1 s gives 0.5 at 2 s.
    // Eased, a quarter of the way (t = 0.25) gives 1 − (3t² − 2t³) = 1 − 0.15625 = 0.84375. A zero
    // duration switches at once. The position jumps to 10 at 1 s and then runs on, reaching 10.5
    // at 1.5 s. The blend moves from its default 0.5 to 1, giving 0.75 at 0.5 s.
    const Case cases[] = {
        {"weight, linear",
         [](GfxAnimationController* c) { return c->KeyTrackWeight(0, 0.0f, 1.0, 2.0, GFX_TRANSITION_LINEAR); },
         weight,
         {{0.5, 1.0}, {2.0, 0.5}, {3.0, 0.0}, {4.0, 0.0}}},
        {"weight, eased",
         [](GfxAnimationController* c) {
             return c->KeyTrackWeight(0, 0.0f, 1.0, 2.0, GFX_TRANSITION_EASEINEASEOUT);
         },
         weight,
         {{1.5, 0.84375}, {2.0, 0.5}, {2.5, 0.15625}, {3.5, 0.0}}},
        {"speed at once",
         [](GfxAnimationController* c) { return c->KeyTrackSpeed(0, 3.0f, 0.5, 0.0, GFX_TRANSITION_LINEAR); },
         speed,
         {{0.25, 1.0}, {0.5, 3.0}, {1.0, 3.0}}},
        {"position",
         [](GfxAnimationController* c) { return c->KeyTrackPosition(0, 10.0, 1.0); },
         position,
         {{0.5, 0.5}, {1.5, 10.5}, {2.0, 11.0}}},
        {"enable", [](GfxAnimationController* c) { return c->KeyTrackEnable(0, false, 0.5); }, enable,
         {{0.25, 1.0}, {0.5, 0.0}, {1.0, 0.0}}},
        {"priority blend",
         [](GfxAnimationController* c) { return c->KeyPriorityBlend(1.0f, 0.0, 1.0, GFX_TRANSITION_LINEAR); },
         blend,
         {{0.5, 0.75}, {1.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Track(0, SLIDE, 1, true, GFX_PRIORITY_HIGH);
        // A handle of 0 means the key was refused.
        EXPECT_NE(c.key(f.controller), 0u);
        double now = 0.0;
        for (const auto& [time, value] : c.expected) {
            // Each step advances by the difference from the last, so checks land at absolute
            // times.
            f.controller->AdvanceTime(time - now);
            now = time;
            EXPECT_NEAR(c.value(f), value, 1e-6) << "at " << time;
        }
    }
}

TEST(AnimationController, EventsAreUnkeyedAndLimited) {
    // Room for 2 tracks and 3 events.
    Fixture f(2, 3);
    const GfxEventHandle first = f.controller->KeyTrackWeight(0, 0.0f, 1.0, 0.0, GFX_TRANSITION_LINEAR);
    const GfxEventHandle second = f.controller->KeyTrackEnable(1, true, 1.0);
    const GfxEventHandle third = f.controller->KeyTrackSpeed(0, 2.0f, 1.0, 0.0, GFX_TRANSITION_LINEAR);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // The three events above fill the table of 3.
    EXPECT_EQ(f.controller->KeyTrackEnable(0, false, 2.0), 0u);   // the table is full
    EXPECT_EQ(f.controller->KeyTrackEnable(5, false, 2.0), 0u);   // no such track
    // A handle unkeyed once is gone, so unkeying it again fails.
    EXPECT_EQ(f.controller->UnkeyEvent(third), GFX_OK);
    EXPECT_EQ(f.controller->UnkeyEvent(third), GFX_ERR_INVALID_CALL);
    // Removes track 0's remaining weight event, while track 1's enable event stays.
    EXPECT_EQ(f.controller->UnkeyAllTrackEvents(0), GFX_OK);
    f.controller->AdvanceTime(1.5);
    GfxTrackDesc desc;
    f.controller->GetTrackDesc(0, &desc);
    EXPECT_EQ(desc.weight, 1.0f);  // unkeyed
    EXPECT_EQ(desc.speed, 1.0f);
    f.controller->GetTrackDesc(1, &desc);
    EXPECT_TRUE(desc.enable);      // track 1's event stayed and ran
    // Room again once events have run.
    EXPECT_NE(f.controller->KeyPriorityBlend(0.0f, 3.0, 0.0, GFX_TRANSITION_LINEAR), 0u);
    EXPECT_EQ(f.controller->UnkeyAllPriorityBlends(), GFX_OK);
    f.controller->AdvanceTime(5.0);
    // The blend keyed here was unkeyed, so it stays at its default of 0.5.
    EXPECT_EQ(f.controller->GetPriorityBlend(), 0.5f);
}

TEST(AnimationController, ResetTimeKeepsEventsWhereTheyWereFromNow) {
    Fixture f;
    f.Track(0, SLIDE, 1, true, GFX_PRIORITY_HIGH);
    f.controller->AdvanceTime(1.5);
    // Keyed at clock time 2.0, half a second after the current 1.5. After ResetTime it fires half
    // a second from the reset, so between 0.4 and 0.6.
    f.controller->KeyTrackEnable(0, false, 2.0); // half a second from now
    f.controller->ResetTime();
    f.controller->AdvanceTime(0.4);
    GfxTrackDesc desc;
    f.controller->GetTrackDesc(0, &desc);
    EXPECT_TRUE(desc.enable);
    f.controller->AdvanceTime(0.2);
    f.controller->GetTrackDesc(0, &desc);
    EXPECT_FALSE(desc.enable);
}

TEST(AnimationController, CrossFadeBetweenTwoTracks) {
    // The old animation on track 0 fades out while the new one on track 1
    // fades in over a quarter second; then track 0 turns off.
    Fixture f;
    f.Track(0, HERE, 1, true, GFX_PRIORITY_HIGH);
    f.Track(1, THERE, 0, true, GFX_PRIORITY_HIGH);
    // The clock starts from 0, so events starting at 0.0 begin immediately.
    f.controller->ResetTime();
    EXPECT_NE(f.controller->KeyTrackEnable(0, false, 0.25), 0u);
    EXPECT_NE(f.controller->KeyTrackWeight(0, 0.0f, 0.0, 0.25, GFX_TRANSITION_LINEAR), 0u);
    EXPECT_NE(f.controller->KeyTrackWeight(1, 1.0f, 0.0, 0.25, GFX_TRANSITION_LINEAR), 0u);
    struct Step {
        double time;
        float x;
        bool oldEnabled;
    };
    // With linear weights, at 0.0625 the weights are 0.75 and 0.25, giving x 2.5, and at 0.125
    // they are equal, giving 5. Past 0.25 the old track is disabled and There alone gives 10.
    const Step steps[] = {{0.0, 0.0f, true}, {0.0625, 2.5f, true}, {0.125, 5.0f, true}, {0.3, 10.0f, false}};
    double now = 0.0;
    for (const Step& step : steps) {
        f.controller->AdvanceTime(step.time - now);
        now = step.time;
        EXPECT_NEAR(f.X(), step.x, 1e-5f) << step.time;
        GfxTrackDesc desc;
        f.controller->GetTrackDesc(0, &desc);
        EXPECT_EQ(desc.enable, step.oldEnabled) << step.time;
    }
}

TEST(AnimationController, ClonesTakeTheirOwnLimits) {
    Fixture f(2, 8);
    f.Track(0, SLIDE, 1, true, GFX_PRIORITY_HIGH);
    f.Track(1, THERE, 1, true, GFX_PRIORITY_LOW);
    f.controller->SetPriorityBlend(0.0f);
    f.controller->AdvanceTime(0.25);
    // These give the clone two events: track 0's weight falls from 1 to 0 between 0.5 s and 1.0 s,
    // and track 1 is disabled at 0.5 s.
    f.controller->KeyTrackWeight(0, 0.0f, 0.5, 0.5, GFX_TRANSITION_LINEAR);
    f.controller->KeyTrackEnable(1, false, 0.5);

    struct Case {
        u32 outputs, sets, tracks, events;
        GfxResult result;
    };
    // Outputs and sets may not drop below the 2 and 4 registered, and at least one track is
    // needed. Events beyond the limit are dropped, keeping the earliest keyed.
    const Case cases[] = {
        {2, 4, 4, 8, GFX_OK},
        {2, 4, 1, 8, GFX_OK},               // track 1 and its event are left out
        {2, 4, 4, 1, GFX_OK},               // only the first event fits
        {1, 4, 4, 8, GFX_ERR_INVALID_CALL}, // fewer outputs than registered
        {2, 3, 4, 8, GFX_ERR_INVALID_CALL}, // fewer sets than registered
        {2, 4, 0, 8, GFX_ERR_INVALID_CALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tracks) + " tracks, " + std::to_string(c.events) + " events");
        GfxAnimationController* clone = nullptr;
        ASSERT_EQ(f.controller->CloneAnimationController(c.outputs, c.sets, c.tracks, c.events, &clone), c.result);
        if (c.result != GFX_OK) {
            EXPECT_EQ(clone, nullptr);
            continue;
        }
        EXPECT_EQ(clone->GetMaxNumTracks(), c.tracks);
        EXPECT_EQ(clone->GetMaxNumEvents(), c.events);
        EXPECT_EQ(clone->GetNumAnimationSets(), 4u);
        EXPECT_DOUBLE_EQ(clone->GetTime(), 0.25);
        GfxTrackDesc desc;
        clone->GetTrackDesc(0, &desc);
        EXPECT_DOUBLE_EQ(desc.position, 0.25);
        // Tracks beyond the original's two start empty and disabled, with weight and speed 1.
        for (u32 t = 2; t < c.tracks; t++) {
            GfxAnimationSet* set = nullptr;
            clone->GetTrackDesc(t, &desc);
            clone->GetTrackAnimationSet(t, &set);
            EXPECT_EQ(set, nullptr);
            EXPECT_FALSE(desc.enable);
            EXPECT_EQ(desc.weight, 1.0f);
            EXPECT_EQ(desc.speed, 1.0f);
        }
        // The clone writes the same outputs and carries on independently.
        f.a.m[3][0] = -1.0f;
        clone->AdvanceTime(0.5);
        // At clock time 0.75, track 0's weight is halfway through its event, 0.5. Track 1 stays
        // enabled only if its event was left out.
        EXPECT_NEAR(f.X(), 7.5f, 1e-5f); // track 0 at 0.75 s, track 1 low under blend 0
        clone->GetTrackDesc(0, &desc);
        EXPECT_EQ(desc.weight, c.events >= 1 ? 0.5f : 1.0f);
        if (c.tracks > 1) {
            clone->GetTrackDesc(1, &desc);
            EXPECT_EQ(desc.enable, c.events < 2);
        }
        GfxTrackDesc original;
        f.controller->GetTrackDesc(0, &original);
        // Advancing the clone leaves the original's track unmoved.
        EXPECT_DOUBLE_EQ(original.position, 0.25);
        clone->Release();
    }
}

TEST(AnimationController, OutputsAndSetsAreRegisteredOnce) {
    Fixture f;
    GfxMatrix other;
    // A taken name fails, and with 2 outputs already registered, a new name fails as well.
    EXPECT_EQ(f.controller->RegisterAnimationOutput("A", &other), GFX_ERR_INVALID_CALL); // taken
    EXPECT_EQ(f.controller->RegisterAnimationOutput("C", &other), GFX_ERR_INVALID_CALL); // full
    EXPECT_EQ(f.controller->RegisterAnimationSet(f.sets[0]), GFX_ERR_INVALID_CALL);
    GfxAnimationSet* found = nullptr;
    EXPECT_EQ(f.controller->GetAnimationSetByName("There", &found), GFX_OK);
    EXPECT_EQ(found, f.sets[THERE]);
    found->Release();
    // Set names are matched case-sensitively, and a failed lookup sets the output to null.
    EXPECT_EQ(f.controller->GetAnimationSetByName("there", &found), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(found, nullptr);
    GfxAnimationSet* stranger = MakeSet("Stranger", 1, 1);
    // A set not registered with the controller cannot be put on a track.
    EXPECT_EQ(f.controller->SetTrackAnimationSet(0, stranger), GFX_ERR_INVALID_CALL);
    stranger->Release();
    // Unregistering takes the set off its tracks and keeps the others.
    f.Track(0, THERE, 1, true, GFX_PRIORITY_HIGH);
    f.Track(1, SLIDE, 1, false, GFX_PRIORITY_HIGH);
    // The set is taken off track 0, while track 1 keeps Slide.
    EXPECT_EQ(f.controller->UnregisterAnimationSet(f.sets[THERE]), GFX_OK);
    EXPECT_EQ(f.controller->GetNumAnimationSets(), 3u);
    GfxAnimationSet* onTrack = nullptr;
    f.controller->GetTrackAnimationSet(0, &onTrack);
    EXPECT_EQ(onTrack, nullptr);
    f.controller->GetTrackAnimationSet(1, &onTrack);
    EXPECT_EQ(onTrack, f.sets[SLIDE]);
    onTrack->Release();
}

} // namespace
