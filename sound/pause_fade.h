// Pausing voices without a click. A voice paused mid-wave drops from where
// its wave stands to silence in one sample, and jumps back up when it
// resumes: two clicks. So a pause first sets the voices' gain to 0, which
// OpenAL Soft spreads across the next mix it renders (a few milliseconds),
// and pauses them only once that mix is out. A paused voice keeps the
// silence it faded to: resumed with its gain set back, it rises across its
// first mix the same way. A voice stopped while it sounds fades out the
// same way before it is deleted.
#pragma once

#include <AL/alc.h>

#include <cstdint>

struct PauseFade {
    bool fading = false; // silenced, waiting for the mix that fades them out
    int64_t clock = 0;   // the device's clock when it was last looked at
    int mixesEnded = 0;  // mixes seen to end since the voices were silenced
};

// The voices were silenced just now.
void PAUSEFADE_Begin(PauseFade& fade, ALCdevice* device);
// They resume before they paused: nothing waits any more.
void PAUSEFADE_Cancel(PauseFade& fade);
// True once the fade begun has been mixed, when the voices can pause
// without a click; it then waits for nothing until the next begin.
bool PAUSEFADE_Done(PauseFade& fade, ALCdevice* device);
