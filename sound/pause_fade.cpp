#include "sound/pause_fade.h"

#include "sound/al.h"

// The device's clock, which moves on each time a mix ends; -1 where the
// device cannot tell it.
static int64_t pausefade_Clock(ALCdevice* device)
{
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock"))
        return -1;
    ALCint64SOFT clock = -1;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return int64_t(clock);
}

void PAUSEFADE_Begin(PauseFade& fade, ALCdevice* device)
{
    fade.fading = true;
    fade.clock = pausefade_Clock(device);
    fade.mixesEnded = 0;
}

void PAUSEFADE_Cancel(PauseFade& fade)
{
    fade.fading = false;
}

bool PAUSEFADE_Done(PauseFade& fade, ALCdevice* device)
{
    if (!fade.fading)
        return false;
    // The mix under way when the gain changed may have begun before the
    // change, at the old gain; the one after it fades. So the fade is out
    // once the clock has been seen to move on twice. A device without a
    // clock is taken to mix once between two looks.
    const int64_t clock = pausefade_Clock(device);
    if (clock < 0 || clock != fade.clock)
        ++fade.mixesEnded;
    fade.clock = clock;
    if (fade.mixesEnded < 2)
        return false;
    fade.fading = false;
    return true;
}
