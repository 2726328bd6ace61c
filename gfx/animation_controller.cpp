// Animation controllers: tracks, events and the mixing into the outputs.
#include "gfx/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Builds maxTracks default tracks at once, and that count is fixed for the controller's life,
// which is why GetMaxNumTracks reports m_tracks.size(). Each track starts with no set (-1), high
// priority, weight and speed 1, and disabled.
GfxAnimationController::GfxAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks, u32 maxEvents)
    : GfxResource(GFX_RESOURCE_ANIMATIONCONTROLLER), m_maxOutputs(maxOutputs), m_maxSets(maxSets),
      m_maxEvents(maxEvents), m_tracks(maxTracks) {}

GfxAnimationController::~GfxAnimationController() {
    // Drops the one reference each entry holds, taken either in RegisterAnimationSet or when a
    // clone copied the set list.
    for (RegisteredSet& registered : m_sets)
        registered.set->Release();
}

GfxResult GFX_CreateAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks, u32 maxEvents,
                                        GfxAnimationController** controller) {
    *controller = nullptr;
    // Only maxTracks is checked; a limit of 0 for outputs, sets or events is accepted and simply
    // makes every later register or key call fail.
    if (maxTracks == 0)
        return GFX_ERR_INVALID_CALL;
    *controller = new GfxAnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
    return GFX_OK;
}

u32 GfxAnimationController::OutputIndex(const char* name) const {
    for (u32 i = 0; i < m_outputs.size(); i++)
        if (m_outputs[i].name == name)
            return i;
    // Sentinel for "no output of this name", which callers compare against.
    return 0xFFFFFFFFu;
}

// Rebuilds one set's lookup from output index to the set's animation of the same name, using -1
// where the set has none. For example, with outputs "hip" and "knee" and a set holding only "knee"
// as animation 3, the lookup becomes {-1, 3}. MixOutputs indexes this vector by output index, so
// it must be rebuilt whenever the output list changes.
void GfxAnimationController::MapOutputs(RegisteredSet& registered) const {
    registered.animationOfOutput.resize(m_outputs.size());
    for (u32 i = 0; i < m_outputs.size(); i++) {
        u32 animation;
        registered.animationOfOutput[i] =
            registered.set->GetAnimationIndexByName(m_outputs[i].name.c_str(), &animation) == GFX_OK ? (i32)animation
                                                                                                     : -1;
    }
}

GfxResult GfxAnimationController::RegisterAnimationOutput(const char* name, GfxMatrix* matrix) {
    // Refused on a null name, a null matrix, a full output table, or a name that is already
    // registered.
    if (!name || !matrix || m_outputs.size() >= m_maxOutputs || OutputIndex(name) != 0xFFFFFFFFu)
        return GFX_ERR_INVALID_CALL;
    m_outputs.push_back({name, matrix});
    // Every registered set needs an entry for the new output before the next MixOutputs reads
    // animationOfOutput[o].
    for (RegisteredSet& registered : m_sets)
        MapOutputs(registered);
    return GFX_OK;
}

GfxResult GfxAnimationController::RegisterAnimationSet(GfxAnimationSet* set) {
    if (!set || m_sets.size() >= m_maxSets)
        return GFX_ERR_INVALID_CALL;
    // Registering the same set twice is refused, so each set occupies one index.
    for (const RegisteredSet& registered : m_sets)
        if (registered.set == set)
            return GFX_ERR_INVALID_CALL;
    // The reference taken here is released by UnregisterAnimationSet or by the destructor.
    set->AddRef();
    m_sets.push_back({set, {}});
    // Maps the new set against the outputs that already exist.
    MapOutputs(m_sets.back());
    return GFX_OK;
}

GfxResult GfxAnimationController::UnregisterAnimationSet(GfxAnimationSet* set) {
    for (size_t i = 0; i < m_sets.size(); i++) {
        if (m_sets[i].set != set)
            continue;
        // Tracks refer to sets by index, so erasing entry i shifts the later sets down by one.
        // Tracks on i are emptied and tracks above i are decremented. For example, with sets A, B,
        // C and a track on C (index 2), unregistering B leaves that track on index 1, which is
        // still C.
        for (Track& track : m_tracks) {
            if (track.set == (i32)i)
                track.set = -1;
            else if (track.set > (i32)i)
                track.set--;
        }
        set->Release();
        m_sets.erase(m_sets.begin() + (ptrdiff_t)i);
        return GFX_OK;
    }
    // The set is not registered.
    return GFX_ERR_INVALID_CALL;
}

GfxResult GfxAnimationController::GetAnimationSet(u32 index, GfxAnimationSet** set) const {
    *set = nullptr;
    if (index >= m_sets.size())
        return GFX_ERR_INVALID_CALL;
    *set = m_sets[index].set;
    (*set)->AddRef();
    return GFX_OK;
}

GfxResult GfxAnimationController::GetAnimationSetByName(const char* name, GfxAnimationSet** set) const {
    *set = nullptr;
    // A null name never matches, so it ends in GFX_ERR_INVALID_CALL.
    for (const RegisteredSet& registered : m_sets)
        if (name && std::strcmp(registered.set->GetName(), name) == 0) {
            *set = registered.set;
            (*set)->AddRef();
            return GFX_OK;
        }
    return GFX_ERR_INVALID_CALL;
}

GfxResult GfxAnimationController::SetTrackAnimationSet(u32 track, GfxAnimationSet* set) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    // A null set empties the track, and an empty track is skipped by MixOutputs.
    if (!set) {
        m_tracks[track].set = -1;
        return GFX_OK;
    }
    // The track stores the set's index rather than its pointer and takes no reference, so the set
    // must already be registered.
    for (size_t i = 0; i < m_sets.size(); i++)
        if (m_sets[i].set == set) {
            m_tracks[track].set = (i32)i;
            return GFX_OK;
        }
    return GFX_ERR_INVALID_CALL;
}

GfxResult GfxAnimationController::GetTrackAnimationSet(u32 track, GfxAnimationSet** set) const {
    *set = nullptr;
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    // An empty track still succeeds, leaving *set null.
    if (m_tracks[track].set >= 0) {
        *set = m_sets[m_tracks[track].set].set;
        (*set)->AddRef();
    }
    return GFX_OK;
}

GfxResult GfxAnimationController::SetTrackPriority(u32 track, GfxPriorityType priority) {
    // Only the two defined priorities are accepted, because MixOutputs sorts tracks into exactly
    // two groups.
    if (track >= m_tracks.size() || (priority != GFX_PRIORITY_LOW && priority != GFX_PRIORITY_HIGH))
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc.priority = priority;
    return GFX_OK;
}

GfxResult GfxAnimationController::SetTrackSpeed(u32 track, float speed) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc.speed = speed;
    return GFX_OK;
}

// Not validated here; a weight of 0 or below leaves the track out of MixOutputs.
GfxResult GfxAnimationController::SetTrackWeight(u32 track, float weight) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc.weight = weight;
    return GFX_OK;
}

// Seconds. The value is stored unfolded and only folded into the set's period when the track is
// mixed.
GfxResult GfxAnimationController::SetTrackPosition(u32 track, double position) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc.position = position;
    return GFX_OK;
}

GfxResult GfxAnimationController::SetTrackEnable(u32 track, bool enable) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc.enable = enable;
    return GFX_OK;
}

GfxResult GfxAnimationController::SetTrackDesc(u32 track, const GfxTrackDesc* desc) {
    if (track >= m_tracks.size() || !desc ||
        (desc->priority != GFX_PRIORITY_LOW && desc->priority != GFX_PRIORITY_HIGH))
        return GFX_ERR_INVALID_CALL;
    m_tracks[track].desc = *desc;
    return GFX_OK;
}

GfxResult GfxAnimationController::GetTrackDesc(u32 track, GfxTrackDesc* desc) const {
    if (track >= m_tracks.size() || !desc)
        return GFX_ERR_INVALID_CALL;
    *desc = m_tracks[track].desc;
    return GFX_OK;
}

// Stored as given; MixOutputs clamps it to [0, 1] only when it uses it.
GfxResult GfxAnimationController::SetPriorityBlend(float blendWeight) {
    m_priorityBlend = blendWeight;
    return GFX_OK;
}

GfxEventHandle GfxAnimationController::AddEvent(GfxEventType type, u32 track, double start, double duration,
                                                GfxTransitionType transition, double value) {
    // Priority-blend events ignore the track argument. A full table or a non-finite start returns
    // 0, which is the failure handle.
    if ((type != GFX_EVENT_PRIORITYBLEND && track >= m_tracks.size()) || m_events.size() >= m_maxEvents ||
        !std::isfinite(start))
        return 0;
    // Handles rise from 1 and skip 0 on wrap-around, so 0 keeps meaning failure. RunEvents breaks
    // ties between equal starts by handle, which is keying order.
    const GfxEventHandle handle = m_nextHandle++;
    if (m_nextHandle == 0)
        m_nextHandle = 1;
    // A negative or non-finite duration becomes 0, which makes the change complete on its first
    // step. The from value is filled in when the event starts running.
    m_events.push_back({handle, type, track, start, std::isfinite(duration) ? std::max(duration, 0.0) : 0.0,
                        transition, value, 0.0, false});
    return handle;
}

GfxEventHandle GfxAnimationController::KeyTrackSpeed(u32 track, float newSpeed, double startTime, double duration,
                                                     GfxTransitionType transition) {
    return AddEvent(GFX_EVENT_TRACKSPEED, track, startTime, duration, transition, newSpeed);
}

GfxEventHandle GfxAnimationController::KeyTrackWeight(u32 track, float newWeight, double startTime, double duration,
                                                      GfxTransitionType transition) {
    return AddEvent(GFX_EVENT_TRACKWEIGHT, track, startTime, duration, transition, newWeight);
}

GfxEventHandle GfxAnimationController::KeyTrackPosition(u32 track, double newPosition, double startTime) {
    // Position and enable changes are instantaneous, so they carry no duration or transition.
    return AddEvent(GFX_EVENT_TRACKPOSITION, track, startTime, 0.0, GFX_TRANSITION_LINEAR, newPosition);
}

GfxEventHandle GfxAnimationController::KeyTrackEnable(u32 track, bool newEnable, double startTime) {
    // Enable is stored as 1 or 0 in the shared double value field.
    return AddEvent(GFX_EVENT_TRACKENABLE, track, startTime, 0.0, GFX_TRANSITION_LINEAR, newEnable ? 1.0 : 0.0);
}

GfxEventHandle GfxAnimationController::KeyPriorityBlend(float newBlendWeight, double startTime, double duration,
                                                        GfxTransitionType transition) {
    // Track 0 is only a placeholder, since blend events target m_priorityBlend.
    return AddEvent(GFX_EVENT_PRIORITYBLEND, 0, startTime, duration, transition, newBlendWeight);
}

// Removing a running event leaves its target at whatever partial value it last wrote.
GfxResult GfxAnimationController::UnkeyEvent(GfxEventHandle event) {
    for (size_t i = 0; i < m_events.size(); i++)
        if (m_events[i].handle == event) {
            m_events.erase(m_events.begin() + (ptrdiff_t)i);
            return GFX_OK;
        }
    return GFX_ERR_INVALID_CALL;
}

GfxResult GfxAnimationController::UnkeyAllTrackEvents(u32 track) {
    if (track >= m_tracks.size())
        return GFX_ERR_INVALID_CALL;
    // Priority-blend events are kept even though they carry track 0.
    std::erase_if(m_events, [&](const Event& e) { return e.type != GFX_EVENT_PRIORITYBLEND && e.track == track; });
    return GFX_OK;
}

GfxResult GfxAnimationController::UnkeyAllPriorityBlends() {
    std::erase_if(m_events, [](const Event& e) { return e.type == GFX_EVENT_PRIORITYBLEND; });
    return GFX_OK;
}

// Each start is shifted by the same amount as the time, so start minus time is unchanged. Events
// already running therefore keep their progress.
GfxResult GfxAnimationController::ResetTime() {
    for (Event& event : m_events)
        event.start -= m_time;
    m_time = 0.0;
    return GFX_OK;
}

void GfxAnimationController::RunEvents() {
    if (m_events.empty())
        return;
    // Due events in the order of their starts, then of their keying.
    std::vector<size_t> due;
    // Indices into m_events stay valid because nothing is erased until the loop below has
    // finished.
    for (size_t i = 0; i < m_events.size(); i++)
        if (m_events[i].start <= m_time)
            due.push_back(i);
    // When several due events change the same value, the later one in this order writes last and
    // wins.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return m_events[a].start != m_events[b].start ? m_events[a].start < m_events[b].start
                                                      : m_events[a].handle < m_events[b].handle;
    });
    std::vector<GfxEventHandle> finished;
    for (size_t i : due) {
        Event& event = m_events[i];
        // The track index was bounds-checked in AddEvent, and the track count never changes, so
        // this index is valid.
        GfxTrackDesc* desc = event.type == GFX_EVENT_PRIORITYBLEND ? nullptr : &m_tracks[event.track].desc;
        if (event.type == GFX_EVENT_TRACKENABLE) {
            desc->enable = event.value != 0.0;
            finished.push_back(event.handle);
            continue;
        }
        if (event.type == GFX_EVENT_TRACKPOSITION) {
            // AdvanceTime has already moved the positions this step, so the new position adds the
            // travel since the event's start. For example, a value of 2 with start 10, time 10.5
            // and speed 2 gives 2 + 0.5 × 2 = 3; if the track is disabled it gives exactly 2.
            desc->position = event.value + (desc->enable ? (m_time - event.start) * desc->speed : 0.0);
            finished.push_back(event.handle);
            continue;
        }
        float* target = event.type == GFX_EVENT_TRACKSPEED    ? &desc->speed
                        : event.type == GFX_EVENT_TRACKWEIGHT ? &desc->weight
                                                              : &m_priorityBlend;
        // The starting value is captured on the first step the event runs, not when it was keyed,
        // so the change begins from whatever value is current then.
        if (!event.running) {
            event.running = true;
            event.from = *target;
        }
        // A duration of 0 gives progress 1 at once. Ease-in-ease-out uses 3p² − 2p³. For example,
        // with start 1, duration 2 and time 1.5, p = 0.25: linear gives 0.25, eased gives 0.15625.
        // At p = 0.5 both give 0.5, so a change from 1 to 3 is at 2.
        double progress = event.duration > 0.0 ? (m_time - event.start) / event.duration : 1.0;
        progress = std::clamp(progress, 0.0, 1.0);
        const double shaped =
            event.transition == GFX_TRANSITION_EASEINEASEOUT ? progress * progress * (3.0 - 2.0 * progress) : progress;
        *target = (float)(event.from + (event.value - event.from) * shaped);
        // At progress 1 the shaped factor is exactly 1, so the target lands on the new value
        // before the event is removed.
        if (progress >= 1.0)
            finished.push_back(event.handle);
    }
    // Finished events are removed by handle after the loop, since erasing inside it would
    // invalidate the indices held in due.
    std::erase_if(m_events, [&](const Event& e) {
        return std::find(finished.begin(), finished.end(), e.handle) != finished.end();
    });
}

namespace {

// One priority group's blend for one output.
struct Pose {
    // A weight of 0 marks a group that no track has contributed to yet.
    float weight = 0.0f;
    GfxVector3 scale, translation;
    GfxQuaternion rotation;

    // Keeps a running weighted blend: the first sample is taken as is, and each later sample pulls
    // the result toward itself by its share of the summed weight. For example, weights 1 and then
    // 3 give f = 3/4, so scale and translation become 1/4 of the first plus 3/4 of the second.
    // Rotation moves by the same fraction through slerp.
    void Add(float w, const GfxVector3& s, const GfxQuaternion& r, const GfxVector3& t) {
        if (weight == 0.0f) {
            scale = s;
            rotation = r;
            translation = t;
            weight = w;
            return;
        }
        weight += w;
        const float f = w / weight;
        scale = scale + (s - scale) * f;
        translation = translation + (t - translation) * f;
        GFX_QuaternionSlerp(&rotation, &rotation, &r, f);
    }
};

} // namespace

void GfxAnimationController::MixOutputs() {
    struct Playing {
        const RegisteredSet* registered;
        double position;
        GfxPriorityType priority;
        float weight;
    };
    // Up to 16 playing tracks fit on the stack; a controller with more tracks uses a heap vector
    // sized to its track count, which bounds count.
    Playing playing[16];
    std::vector<Playing> many;
    Playing* tracks = playing;
    if (m_tracks.size() > 16) {
        many.resize(m_tracks.size());
        tracks = many.data();
    }
    u32 count = 0;
    // Only enabled tracks that have a set and a weight above 0 play, and each track's position is
    // folded into its set's period once here.
    for (const Track& track : m_tracks)
        if (track.desc.enable && track.set >= 0 && track.desc.weight > 0.0f) {
            const RegisteredSet& registered = m_sets[track.set];
            tracks[count++] = {&registered, registered.set->GetPeriodicPosition(track.desc.position),
                               track.desc.priority, track.desc.weight};
        }
    // With no playing track, every output keeps its matrix.
    if (count == 0)
        return;
    const float blend = std::clamp(m_priorityBlend, 0.0f, 1.0f);
    for (u32 o = 0; o < m_outputs.size(); o++) {
        Pose groups[2];
        for (u32 i = 0; i < count; i++) {
            // A value of -1 means this track's set has no animation for the output, so the track
            // adds nothing to it.
            const i32 animation = tracks[i].registered->animationOfOutput[o];
            if (animation < 0)
                continue;
            GfxVector3 s, t;
            GfxQuaternion r;
            tracks[i].registered->set->GetSRT(tracks[i].position, (u32)animation, &s, &r, &t);
            groups[tracks[i].priority == GFX_PRIORITY_HIGH ? 1 : 0].Add(tracks[i].weight, s, r, t);
        }
        const Pose& high = groups[1];
        const Pose& low = groups[0];
        Pose result;
        // Moves from the high group's pose toward the low group's by the blend; for example, a
        // blend of 0.25 gives 3/4 high and 1/4 low. The groups' summed weights play no part here.
        if (high.weight > 0.0f && low.weight > 0.0f) {
            result.scale = high.scale + (low.scale - high.scale) * blend;
            result.translation = high.translation + (low.translation - high.translation) * blend;
            GFX_QuaternionSlerp(&result.rotation, &high.rotation, &low.rotation, blend);
        } else if (high.weight > 0.0f) {
            result = high;
        } else if (low.weight > 0.0f) {
            result = low;
        } else {
            // No playing track animates this output, so its matrix is left as it was.
            continue;
        }
        // Writes through the pointer given to RegisterAnimationOutput.
        GFX_MatrixFromSRT(m_outputs[o].matrix, &result.scale, &result.rotation, &result.translation);
    }
}

GfxResult GfxAnimationController::AdvanceTime(double timeDelta) {
    // A non-finite step is refused before any state changes.
    if (!std::isfinite(timeDelta))
        return GFX_ERR_INVALID_CALL;
    // The order matters. Positions move with the speed from before this step's events, position
    // events compensate for that movement, and mixing runs last so this step's changes show at
    // once.
    m_time += timeDelta;
    for (Track& track : m_tracks)
        if (track.desc.enable)
            track.desc.position += timeDelta * track.desc.speed;
    RunEvents();
    MixOutputs();
    return GFX_OK;
}

GfxResult GfxAnimationController::CloneAnimationController(u32 maxOutputs, u32 maxSets, u32 maxTracks,
                                                           u32 maxEvents, GfxAnimationController** clone) const {
    *clone = nullptr;
    if (maxTracks == 0 || maxOutputs < m_outputs.size() || maxSets < m_sets.size())
        return GFX_ERR_INVALID_CALL;
    GfxAnimationController* made = new GfxAnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
    // The next handle is copied so that handles keyed on the clone cannot collide with the copied
    // events.
    made->m_time = m_time;
    made->m_priorityBlend = m_priorityBlend;
    made->m_nextHandle = m_nextHandle;
    // The copied outputs point at the same matrices as this controller's outputs.
    made->m_outputs = m_outputs;
    // The set list is copied in the same order with its lookups, so copied track indices stay
    // valid; each set gains a reference that the clone's destructor releases.
    made->m_sets = m_sets;
    for (RegisteredSet& registered : made->m_sets)
        registered.set->AddRef();
    // Tracks beyond maxTracks are dropped, and any extra tracks keep their constructor defaults.
    for (u32 i = 0; i < maxTracks && i < m_tracks.size(); i++)
        made->m_tracks[i] = m_tracks[i];
    // Events on dropped tracks are skipped, and copying stops once maxEvents is reached, keeping
    // the earliest entries in table order.
    for (const Event& event : m_events)
        if ((event.type == GFX_EVENT_PRIORITYBLEND || event.track < maxTracks) && made->m_events.size() < maxEvents)
            made->m_events.push_back(event);
    *clone = made;
    return GFX_OK;
}
