/*
 * Opens an OpenAL Soft loopback device when the library reports ALC_SOFT_loopback, builds context
 * attributes for stereo float output at the asked rate followed by the engine's own, and renders
 * the next mixed frames into a caller's buffer.
 */
#include "sound/loopback.h"

#include "sound/al.h"
#include "sound/win32_sound.h"

ALCdevice* LOOPBACK_OpenDevice()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    return alcLoopbackOpenDeviceSOFT(nullptr);
}

std::vector<ALCint> LOOPBACK_ContextAttributes(int sampleRate)
{
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                      ALC_FREQUENCY, sampleRate};
    const std::vector<ALCint> engine = CWin32Sound::ContextAttributes();
    attributes.insert(attributes.end(), engine.begin(), engine.end());
    return attributes;
}

void LOOPBACK_Render(ALCdevice* device, float* frames, int count)
{
    alcRenderSamplesSOFT(device, frames, count);
}
