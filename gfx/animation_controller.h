// Animation controllers: they play animation sets on tracks and write the
// blended pose into registered outputs, the frames' transformation
// matrices, found by name.
//
// Time. The controller's global time (seconds) moves by AdvanceTime; each
// enabled track's position moves by the same step times the track's speed
// (disabled tracks stand still). A track plays its set at the set's
// periodic position of the track position (sets loop).
//
// Mixing, per output, at every AdvanceTime (0 included): the enabled tracks
// with a set that animates the output and a weight above 0 are blended
// within their priority group, each by its share of the group's summed
// weight (rotations by spherical interpolation, scale and translation
// linearly). When both groups animate the output, the result is the high
// group's pose moved toward the low group's by the priority blend (0 high
// only, 1 low only; 0.5 at creation); when one group does, it stands alone;
// when none does, the output keeps its matrix. The output becomes
// scale x rotation x translation.
//
// Events. Key* schedules a change of a track (speed, weight, position,
// enable) or of the priority blend at a global time; speed, weight and
// blend changes run from the value they find at their start to the new
// value over their duration (linear, or eased in and out), position and
// enable changes happen at their start. Every step applies the events whose
// start it reaches, after moving the track positions; an event ends when its
// change is complete. Each returns a handle (0 when the event table, of
// GetMaxNumEvents entries, is full or the track does not exist).
// ResetTime sets the global time to 0 and moves the events still to run or
// running by the same amount, so they keep their places relative to now.
//
// Threads: a controller belongs to one thread at a time; give every object
// its own clone (CloneAnimationController). Sets are shared.
#pragma once

#include "gfx/animation_set.h"

#include <string>
#include <vector>

enum GfxPriorityType : u32 {
    GFX_PRIORITY_LOW = 0,
    GFX_PRIORITY_HIGH = 1,
};

enum GfxTransitionType : u32 {
    GFX_TRANSITION_LINEAR = 0,
    GFX_TRANSITION_EASEINEASEOUT = 1,
};

enum GfxEventType : u32 {
    GFX_EVENT_TRACKSPEED,
    GFX_EVENT_TRACKWEIGHT,
    GFX_EVENT_TRACKPOSITION,
    GFX_EVENT_TRACKENABLE,
    GFX_EVENT_PRIORITYBLEND,
};

using GfxEventHandle = u32;

struct GfxTrackDesc {
    GfxPriorityType priority;
    float weight;
    float speed;
    double position; // seconds
    bool enable;
};

class GfxAnimationController : public GfxResource {
public:
    GfxAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks, u32 maxEvents);
    ~GfxAnimationController() override;
    u32 AddRef() { return GFX_AddRef(this); }
    u32 Release() { return GFX_Release(this); }

    u32 GetMaxNumAnimationOutputs() const { return m_maxOutputs; }
    u32 GetMaxNumAnimationSets() const { return m_maxSets; }
    u32 GetMaxNumTracks() const { return (u32)m_tracks.size(); }
    u32 GetMaxNumEvents() const { return m_maxEvents; }

    // Outputs: a matrix the controller writes, by the name animations use.
    // A second output of a name already registered is refused, as is one
    // past the maximum (GFX_ERR_INVALID_CALL).
    GfxResult RegisterAnimationOutput(const char* name, GfxMatrix* matrix);
    // Takes a reference; refused past the maximum or when registered already.
    GfxResult RegisterAnimationSet(GfxAnimationSet* set);
    // Also takes the set off the tracks that play it.
    GfxResult UnregisterAnimationSet(GfxAnimationSet* set);
    u32 GetNumAnimationSets() const { return (u32)m_sets.size(); }
    // The set with a new reference (release it).
    GfxResult GetAnimationSet(u32 index, GfxAnimationSet** set) const;
    // By exact name, with a new reference; GFX_ERR_INVALID_CALL when none.
    GfxResult GetAnimationSetByName(const char* name, GfxAnimationSet** set) const;

    GfxResult AdvanceTime(double timeDelta);
    GfxResult ResetTime();
    double GetTime() const { return m_time; }

    // The set must be registered (or null to clear the track).
    GfxResult SetTrackAnimationSet(u32 track, GfxAnimationSet* set);
    // With a new reference, or null for an empty track.
    GfxResult GetTrackAnimationSet(u32 track, GfxAnimationSet** set) const;
    GfxResult SetTrackPriority(u32 track, GfxPriorityType priority);
    GfxResult SetTrackSpeed(u32 track, float speed);
    GfxResult SetTrackWeight(u32 track, float weight);
    GfxResult SetTrackPosition(u32 track, double position);
    GfxResult SetTrackEnable(u32 track, bool enable);
    GfxResult SetTrackDesc(u32 track, const GfxTrackDesc* desc);
    GfxResult GetTrackDesc(u32 track, GfxTrackDesc* desc) const;
    GfxResult SetPriorityBlend(float blendWeight);
    float GetPriorityBlend() const { return m_priorityBlend; }

    GfxEventHandle KeyTrackSpeed(u32 track, float newSpeed, double startTime, double duration,
                                 GfxTransitionType transition);
    GfxEventHandle KeyTrackWeight(u32 track, float newWeight, double startTime, double duration,
                                  GfxTransitionType transition);
    GfxEventHandle KeyTrackPosition(u32 track, double newPosition, double startTime);
    GfxEventHandle KeyTrackEnable(u32 track, bool newEnable, double startTime);
    GfxEventHandle KeyPriorityBlend(float newBlendWeight, double startTime, double duration,
                                    GfxTransitionType transition);
    GfxResult UnkeyEvent(GfxEventHandle event);
    GfxResult UnkeyAllTrackEvents(u32 track);
    GfxResult UnkeyAllPriorityBlends();

    // A copy with other limits: the same outputs, sets, time, priority blend
    // and events, and the first maxTracks tracks (further ones empty,
    // disabled, weight and speed 1, high priority). Refused when the limits
    // are below the outputs or sets registered (GFX_ERR_INVALID_CALL).
    GfxResult CloneAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks, u32 maxEvents,
                                       GfxAnimationController** clone) const;

private:
    struct Output {
        std::string name;
        GfxMatrix* matrix;
    };
    struct RegisteredSet {
        GfxAnimationSet* set;
        std::vector<i32> animationOfOutput; // per output: the set's animation, -1 for none
    };
    struct Track {
        i32 set = -1; // index into m_sets
        GfxTrackDesc desc{GFX_PRIORITY_HIGH, 1.0f, 1.0f, 0.0, false};
    };
    struct Event {
        GfxEventHandle handle;
        GfxEventType type;
        u32 track;
        double start, duration;
        GfxTransitionType transition;
        double value;    // the new speed, weight, position, blend, or 1 / 0 for enable
        double from;     // the value found at the start
        bool running;
    };
    u32 OutputIndex(const char* name) const;
    void MapOutputs(RegisteredSet& registered) const;
    GfxEventHandle AddEvent(GfxEventType type, u32 track, double start, double duration,
                            GfxTransitionType transition, double value);
    void RunEvents();
    void MixOutputs();

    u32 m_maxOutputs, m_maxSets, m_maxEvents;
    double m_time = 0.0;
    float m_priorityBlend = 0.5f;
    GfxEventHandle m_nextHandle = 1;
    std::vector<Output> m_outputs;
    std::vector<RegisteredSet> m_sets;
    std::vector<Track> m_tracks;
    std::vector<Event> m_events;
};

// A controller with room for the given numbers of outputs, sets, tracks and
// events; its tracks start empty and disabled, with weight and speed 1 and
// high priority. GFX_ERR_INVALID_CALL when maxTracks is 0.
GfxResult GFX_CreateAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks, u32 maxEvents,
                                        GfxAnimationController** controller);
