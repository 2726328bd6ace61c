// Positional sound: the listener at the camera, every emitting object's
// sounds placed against it once per tick, with the line-of-sight tests
// spread over the ticks.
#include "sound/al.h"
#include "sound/win32_sound.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/game.h"

// Map coordinates are left-handed (z ahead); OpenAL's are right-handed.
static Vec3 position_FromMap(const SoundVector& v)
{
    return {float(v.x) / 65536.0f, float(v.y) / 65536.0f, float(v.z) / 65536.0f};
}

static void position_ToLibrary(const Vec3& v, float (&out)[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

void CWin32Sound::InitializePositioning()
{
    const float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
}

bool CWin32Sound::GetListener(Listener& listener, SoundVector& cameraPosition)
{
    const SoundHooks& hooks = SOUND_GetHooks();
    uint32_t yaw = 0;
    if (!hooks.camera || !hooks.camera(cameraPosition, yaw))
        return false;
    listener.position = position_FromMap(cameraPosition);
    // Where the camera looks: yaw 0 faces +z and a quarter turn +x, as the
    // view is drawn and the player walks.
    listener.front = {ANGLE_Sin(yaw), 0.0f, ANGLE_Cos(yaw)};
    listener.velocity = {0.0f, 0.0f, 0.0f};
    float position[3];
    position_ToLibrary(listener.position, position);
    alListenerfv(AL_POSITION, position);
    const float orientation[6] = {listener.front.x, 0.0f, -listener.front.z, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    return true;
}

// The direct path carries the distance volume (and the line-of-sight
// multiplier) and its low-pass; both sends carry the reverb level. The
// low-pass glides toward the distance's (POSITION_GlideGainHF) once the
// voice sounds.
void CWin32Sound::PlaceVoice(PlayingSound& sound, const Placement& place, float directMultiplier,
                             const Vec3& position)
{
    float at[3];
    position_ToLibrary(position, at);
    alSourcei(sound.voice, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(sound.voice, AL_POSITION, at);
    alSourcef(sound.voice, AL_PITCH, place.pitch);
    sound.directGainHF = sound.directGainHF > 0.0f ? POSITION_GlideGainHF(sound.directGainHF, place.directGainHF)
                                                   : place.directGainHF;
    alFilterf(m_filter, AL_LOWPASS_GAIN, place.directGain * directMultiplier);
    alFilterf(m_filter, AL_LOWPASS_GAINHF, sound.directGainHF);
    alSourcei(sound.voice, AL_DIRECT_FILTER, ALint(m_filter));
    sound.sendGain = place.sendGain;
    sound.sendGainHF = place.sendGainHF;
    ApplySends(sound);
}

static bool position_LineOfSight(const SoundVector& from, const SoundVector& to)
{
    const SoundHooks& hooks = SOUND_GetHooks();
    return hooks.lineOfSight ? hooks.lineOfSight(from, to) : true;
}

void CWin32Sound::PositionSound(const SoundingObject& emitter, PlayingSound& sound)
{
    Listener listener;
    SoundVector camera;
    const SoundHooks& hooks = SOUND_GetHooks();
    if (!hooks.emitterPlace || !GetListener(listener, camera))
        return;
    SoundEmitterPlace place;
    hooks.emitterPlace(emitter.object, place);
    const Emitter source = {position_FromMap(place.position), {0.0f, 0.0f, 0.0f}};
    const Placement placement = POSITION_Place(listener, source, 1.0f, m_sampleRate);
    const float multiplier = position_LineOfSight(camera, place.position) ? 1.0f : snd_nolos_multiplier.GetValue();
    PlaceVoice(sound, placement, multiplier, source.position);
}

void CWin32Sound::UpdatePositions()
{
    Listener listener;
    SoundVector camera;
    const SoundHooks& hooks = SOUND_GetHooks();
    if (!hooks.emitterPlace || !GetListener(listener, camera))
        return;
    SoundVector velocity;
    if (hooks.playerVelocity && hooks.playerVelocity(velocity))
        listener.velocity = position_FromMap(velocity);
    const float scaler = snd_doppler_multiplier.GetValue();
    const float noLineOfSight = snd_nolos_multiplier.GetValue();

    // The map objects' line-of-sight tests are spread over the ticks: of the
    // objects within range, those whose count k has k mod n equal to this
    // tick's phase are tested; the others keep their last result.
    const int32_t frameSkip = snd_los_frameskip.GetValue();
    const uint32_t phase = frameSkip > 0 ? GAME_GetTicks() % uint32_t(frameSkip) : 0;
    uint32_t inRange = 0;

    for (auto* list : {&m_soundingMapObjects, &m_soundingFaceActions}) {
        const bool everyTick = list == &m_soundingFaceActions;
        for (SoundingObject& emitter : *list) {
            SoundEmitterPlace place;
            hooks.emitterPlace(emitter.object, place);
            const Emitter source = {position_FromMap(place.position), position_FromMap(place.velocity)};
            const Placement placement = POSITION_Place(listener, source, scaler, m_sampleRate);
            const bool near = placement.distance < POSITION_CURVE_DISTANCE;
            float multiplier = 1.0f;
            if (near) {
                bool test = everyTick || frameSkip < 1;
                if (!test)
                    test = inRange++ % uint32_t(frameSkip) == phase;
                if (test)
                    emitter.lineOfSight = position_LineOfSight(camera, place.position);
                if (!emitter.lineOfSight)
                    multiplier = noLineOfSight;
            }
            std::erase_if(emitter.sounds, [&](PlayingSound& sound) {
                ALint state = AL_STOPPED;
                alGetSourcei(sound.voice, AL_SOURCE_STATE, &state);
                if (state == AL_STOPPED) {
                    DestroyVoice(sound);
                    return true;
                }
                if (sound.group < SOUND_NUM_GROUPS && near)
                    m_groupActive[sound.group] = true;
                if (!(sound.flags & SOUNDFLAG_NOTPOSITIONED))
                    PlaceVoice(sound, placement, multiplier, source.position);
                return false;
            });
        }
        std::erase_if(*list, [](const SoundingObject& emitter) { return emitter.sounds.empty(); });
    }
}
