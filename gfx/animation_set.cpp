// Key-framed animation sets and their sampling.
#include "gfx/animation_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A null name is stored as an empty name.
GfxAnimationSet::GfxAnimationSet(const char* name, double ticksPerSecond)
    : GfxResource(GFX_RESOURCE_ANIMATIONSET), m_name(name ? name : ""), m_ticksPerSecond(ticksPerSecond) {}

GfxResult GFX_CreateKeyframedAnimationSet(const char* name, double ticksPerSecond, GfxAnimationSet** set) {
    *set = nullptr;
    // The test !(ticksPerSecond > 0.0) also rejects NaN.
    if (!(ticksPerSecond > 0.0) || !std::isfinite(ticksPerSecond))
        return GFX_ERR_INVALID_CALL;
    *set = new GfxAnimationSet(name, ticksPerSecond);
    return GFX_OK;
}

double GfxAnimationSet::GetPeriodicPosition(double position) const {
    // A set without keys has period 0, and every position then samples time 0, as does a
    // non-finite position.
    if (!(m_period > 0.0) || !std::isfinite(position))
        return 0.0;
    double folded = std::fmod(position, m_period);
    // Wraps negative positions forward; for example, with period 2, a position of −0.5 folds to
    // 1.5.
    if (folded < 0.0)
        folded += m_period;
    // For a tiny negative remainder, adding the period can round to the period itself, which is
    // mapped to 0 to keep the result in [0, period).
    return folded < m_period ? folded : 0.0;
}

GfxResult GfxAnimationSet::GetAnimationNameByIndex(u32 index, const char** name) const {
    if (index >= m_animations.size())
        return GFX_ERR_INVALID_CALL;
    *name = m_animations[index].name.c_str();
    return GFX_OK;
}

// Returns the first match, so a second animation with a duplicate name is reachable only by index;
// a null name never matches.
GfxResult GfxAnimationSet::GetAnimationIndexByName(const char* name, u32* index) const {
    for (u32 i = 0; i < m_animations.size(); i++)
        if (name && m_animations[i].name == name) {
            *index = i;
            return GFX_OK;
        }
    return GFX_ERR_INVALID_CALL;
}

GfxResult GfxAnimationSet::RegisterAnimationSRTKeys(const char* name, u32 numScaleKeys, u32 numRotationKeys,
                                                    u32 numTranslationKeys, const GfxKeyVector3* scaleKeys,
                                                    const GfxKeyQuaternion* rotationKeys,
                                                    const GfxKeyVector3* translationKeys, u32* index) {
    if (!name)
        return GFX_ERR_INVALID_CALL;
    Animation animation;
    animation.name = name;
    animation.scale.assign(scaleKeys, scaleKeys + numScaleKeys);
    animation.rotation.assign(rotationKeys, rotationKeys + numRotationKeys);
    animation.translation.assign(translationKeys, translationKeys + numTranslationKeys);
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // The binary search in key_interval needs ascending times; the stable sort keeps keys with
    // equal times in the order they were given.
    std::stable_sort(animation.scale.begin(), animation.scale.end(), byTime);
    std::stable_sort(animation.rotation.begin(), animation.rotation.end(), byTime);
    std::stable_sort(animation.translation.begin(), animation.translation.end(), byTime);
    // The period is the latest key time across all three channels, converted from ticks to
    // seconds, and it only grows. For example, a last key at 48 ticks with 24 ticks per second
    // gives 2 s. Starting from 0 means negative key times never shorten it.
    float last = 0.0f;
    if (!animation.scale.empty())
        last = std::max(last, animation.scale.back().time);
    if (!animation.rotation.empty())
        last = std::max(last, animation.rotation.back().time);
    if (!animation.translation.empty())
        last = std::max(last, animation.translation.back().time);
    if (std::isfinite(last))
        m_period = std::max(m_period, last / m_ticksPerSecond);
    // The new animation's index is its position at the end of the list.
    if (index)
        *index = (u32)m_animations.size();
    m_animations.push_back(std::move(animation));
    return GFX_OK;
}

// The key at or before time and the fraction of the way to the next.
template <typename Key> static size_t key_interval(const std::vector<Key>& keys, float time, float* fraction) {
    *fraction = 0.0f;
    // A single key, or a time at or before the first key, uses the first key alone.
    if (keys.size() == 1 || !(time > keys.front().time))
        return 0;
    // A time at or after the last key holds the last key.
    if (time >= keys.back().time)
        return keys.size() - 1;
    // upper_bound finds the first key strictly later than time, and i is the key before it. For
    // example, keys at 0, 10, 20 and time 15 give i = 1 and a fraction of 0.5.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Key& key) { return t < key.time; });
    const size_t i = (size_t)(next - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    *fraction = span > 0.0f ? (time - keys[i].time) / span : 0.0f;
    return i;
}

static GfxVector3 sample_vector(const std::vector<GfxKeyVector3>& keys, float time, GfxVector3 none) {
    if (keys.empty())
        return none;
    float f;
    const size_t i = key_interval(keys, time, &f);
    // A fraction of 0 returns the key itself, which also keeps i + 1 from being read when i is the
    // last key.
    if (f == 0.0f)
        return keys[i].value;
    const GfxVector3& a = keys[i].value;
    const GfxVector3& b = keys[i + 1].value;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

GfxResult GfxAnimationSet::GetSRT(double periodicPosition, u32 animation, GfxVector3* scale, GfxQuaternion* rotation,
                                  GfxVector3* translation) const {
    if (animation >= m_animations.size())
        return GFX_ERR_INVALID_CALL;
    const Animation& a = m_animations[animation];
    // Converts seconds into the key time unit, ticks, as a float.
    const float time = (float)(periodicPosition * m_ticksPerSecond);
    // Each output is optional. The channel defaults are scale 1, translation 0, and identity
    // rotation.
    if (scale)
        *scale = sample_vector(a.scale, time, {1.0f, 1.0f, 1.0f});
    if (translation)
        *translation = sample_vector(a.translation, time, {0.0f, 0.0f, 0.0f});
    if (rotation) {
        if (a.rotation.empty()) {
            GFX_QuaternionIdentity(rotation);
        } else {
            float f;
            const size_t i = key_interval(a.rotation, time, &f);
            if (f == 0.0f)
                *rotation = a.rotation[i].value;
            else
                GFX_QuaternionSlerp(rotation, &a.rotation[i].value, &a.rotation[i + 1].value, f);
        }
    }
    return GFX_OK;
}

GfxMatrix* GFX_MatrixFromSRT(GfxMatrix* out, const GfxVector3* scale, const GfxQuaternion* rotation,
                             const GfxVector3* translation) {
    GfxMatrix m;
    GFX_MatrixRotationQuaternion(&m, rotation);
    const float s[3] = {scale->x, scale->y, scale->z};
    // Scaling row r by s[r] puts the scale before the rotation for row vectors. Row 3 then takes
    // the translation, giving scale × rotation × translation.
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            m.m[row][column] *= s[row];
    m.m[3][0] = translation->x;
    m.m[3][1] = translation->y;
    m.m[3][2] = translation->z;
    *out = m;
    return out;
}
