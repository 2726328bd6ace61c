/*
 * Works out how an emitter's sounds are placed against the listener. POSITION_Place combines the
 * helpers into a Placement: it measures the distance, takes the volume from a piecewise-linear
 * curve, takes treble gains for the direct and reverb paths from a two-pole low-pass response,
 * lowers the send with distance and sets the Doppler pitch. POSITION_GlideGainHF is not called
 * from Place; it limits how far a treble gain may move in one update.
 */
#include "sound/positioning.h"

#include <cmath>

static float position_Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float POSITION_VolumeCurve(float distance)
{
    static const float gains[5] = {1.0f, 0.5625f, 0.25f, 0.0625f, 0.0f};
    // The distance becomes a position from 0 to 4 along the four segments. For 576 units, d = 576
    // / 1536 × 4 = 1.5, so segment 1 and t = 0.5, giving 0.5625 + (0.25 − 0.5625) × 0.5 = 0.40625.
    const float d = distance / POSITION_CURVE_DISTANCE * 4.0f;
    // Written as a negation so that zero, negative and NaN distances all give full volume.
    if (!(d > 0.0f))
        return 1.0f;
    // Returning here at d = 4 keeps segment + 1 within the five gains.
    if (d >= 4.0f)
        return 0.0f;
    const int segment = int(d);
    const float t = d - float(segment);
    return gains[segment] + (gains[segment + 1] - gains[segment]) * t;
}

float POSITION_LowPassGainHF(float coefficient, float sampleRate)
{
    const float cutoff = sampleRate * coefficient / 6.0f;
    if (cutoff <= 0.0f)
        return 0.0f;
    // r is 10 kHz over the cutoff. At 48000 Hz with coefficient 1 the cutoff is 8000, r = 1.25 and
    // a = −0.5625, so the gain is 1 / √(0.3164 + 1.5625) ≈ 0.73.
    const float r = 10000.0f / cutoff;
    const float a = 1.0f - r * r;
    const float gain = 1.0f / std::sqrt(a * a + r * r);
    return gain > 1.0f ? 1.0f : gain;
}

float POSITION_GlideGainHF(float current, float target)
{
    // Clamps the target to within the glide of the current value: current 0.5 with target 0.9
    // gives 0.51.
    return std::fmin(std::fmax(target, current - POSITION_GAINHF_GLIDE), current + POSITION_GAINHF_GLIDE);
}

float POSITION_DopplerFactor(const Listener& listener, const Emitter& emitter, float scaler)
{
    const Vec3 toListener = {listener.position.x - emitter.position.x, listener.position.y - emitter.position.y,
                             listener.position.z - emitter.position.z};
    const float length = position_Length(toListener);
    if (length <= 0.0f || scaler <= 0.0f)
        return 1.0f;
    auto along = [&](const Vec3& v) {
        // Projects a velocity onto the unit line from the emitter to the listener, then scales it.
        // A positive value means moving toward the listener's side.
        return (v.x * toListener.x + v.y * toListener.y + v.z * toListener.z) / length * scaler;
    };
    // Neither may reach the speed of sound.
    const float limit = POSITION_SPEED_OF_SOUND * 0.999f;
    // Only the upper bound is clamped, which keeps both denominators above zero. An emitter
    // approaching at 34.35 gives 343.5 / 309.15 ≈ 1.11.
    const float vl = std::fmin(along(listener.velocity), limit);
    const float ve = std::fmin(along(emitter.velocity), limit);
    const float factor = (POSITION_SPEED_OF_SOUND - vl) / (POSITION_SPEED_OF_SOUND - ve);
    return std::fmax(1.0f / 1024.0f, std::fmin(factor, 2.0f));
}

Placement POSITION_Place(const Listener& listener, const Emitter& emitter, float dopplerScaler, float sampleRate)
{
    const Vec3 offset = {emitter.position.x - listener.position.x, emitter.position.y - listener.position.y,
                         emitter.position.z - listener.position.z};
    Placement place;
    place.distance = position_Length(offset);
    // d stops at 1, so beyond the curve distance the send is 0 and the direct coefficient stays at
    // 0.75.
    const float d = std::fmin(place.distance / POSITION_CURVE_DISTANCE, 1.0f);
    place.directGain = POSITION_VolumeCurve(place.distance);
    place.directGainHF = POSITION_LowPassGainHF(1.0f - 0.25f * d, sampleRate);
    place.sendGain = 1.0f - d;
    // The reverb path's filter does not depend on distance.
    place.sendGainHF = POSITION_LowPassGainHF(0.75f, sampleRate);
    place.pitch = POSITION_DopplerFactor(listener, emitter, dopplerScaler);
    return place;
}
