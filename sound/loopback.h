// A loopback output device: the mix reaches no speaker; whoever holds the
// device pulls it, as many sample frames at a time as it likes. Sound tests
// and benchmarks render through it, so the sound engine runs on machines
// without an audio device and at the caller's pace.
#pragma once

#include <AL/alc.h>

#include <vector>

// Opens a loopback device (null when the library lacks it).
ALCdevice* LOOPBACK_OpenDevice();
// Context attributes for a loopback device: stereo 32-bit float at the rate,
// with the engine's own attributes (auxiliary sends, source counts).
std::vector<ALCint> LOOPBACK_ContextAttributes(int sampleRate);
// Mixes the next frames (interleaved stereo floats) into the buffer.
void LOOPBACK_Render(ALCdevice* device, float* frames, int count);
