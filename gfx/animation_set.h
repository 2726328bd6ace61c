// Key-framed animation sets: for each animated frame (an animation, named
// after the frame), scale, rotation and translation keys at times in ticks.
// A set's period runs from 0 to its last key; positions past it wrap
// (the set loops). Between keys rotations are spherically interpolated and
// scale and translation linearly; before the first key of a channel its
// first value holds, after the last its last. A channel without keys gives
// scale 1, no rotation or no translation.
//
// Sets are immutable once filled and shared by every controller that plays
// them (clones included), from any thread; counted references.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

#include <string>
#include <vector>

struct GfxKeyVector3 {
    float time; // ticks
    GfxVector3 value;
};

// The rotation as GFX_MatrixRotationQuaternion turns it into a matrix.
struct GfxKeyQuaternion {
    float time;
    GfxQuaternion value;
};

class GfxAnimationSet : public GfxResource {
public:
    GfxAnimationSet(const char* name, double ticksPerSecond);
    u32 AddRef() { return GFX_AddRef(this); }
    u32 Release() { return GFX_Release(this); }

    const char* GetName() const { return m_name.c_str(); }
    // Seconds from 0 to the last key of any animation.
    double GetPeriod() const { return m_period; }
    // A track position (seconds) folded into [0, period).
    double GetPeriodicPosition(double position) const;
    double GetSourceTicksPerSecond() const { return m_ticksPerSecond; }
    u32 GetNumAnimations() const { return (u32)m_animations.size(); }
    GfxResult GetAnimationNameByIndex(u32 index, const char** name) const;
    GfxResult GetAnimationIndexByName(const char* name, u32* index) const;
    // The animation's pose at a periodic position (seconds).
    GfxResult GetSRT(double periodicPosition, u32 animation, GfxVector3* scale, GfxQuaternion* rotation,
                     GfxVector3* translation) const;

    // Adds an animation; keys may come in any order (they are sorted by
    // time). index (optional) receives its number. GFX_ERR_INVALID_CALL
    // without a name.
    GfxResult RegisterAnimationSRTKeys(const char* name, u32 numScaleKeys, u32 numRotationKeys,
                                       u32 numTranslationKeys, const GfxKeyVector3* scaleKeys,
                                       const GfxKeyQuaternion* rotationKeys, const GfxKeyVector3* translationKeys,
                                       u32* index);

private:
    struct Animation {
        std::string name;
        std::vector<GfxKeyVector3> scale;
        std::vector<GfxKeyQuaternion> rotation;
        std::vector<GfxKeyVector3> translation;
    };
    std::string m_name;
    double m_ticksPerSecond;
    double m_period = 0.0;
    std::vector<Animation> m_animations;
};

// An empty set; ticksPerSecond must be above 0 (GFX_ERR_INVALID_CALL).
GfxResult GFX_CreateKeyframedAnimationSet(const char* name, double ticksPerSecond, GfxAnimationSet** set);

// Scale, then rotation, then translation, as one matrix.
GfxMatrix* GFX_MatrixFromSRT(GfxMatrix* out, const GfxVector3* scale, const GfxQuaternion* rotation,
                             const GfxVector3* translation);
