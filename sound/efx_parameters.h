// The effect parameters of the sound engine, worked out apart from any
// device: the thirty I3DL2 reverb presets converted to EFX reverb
// parameters, the echo's settings in EFX terms, and the music equaliser's
// four bands.
#pragma once

#include <cstdint>

// An I3DL2 reverb preset as published: levels in millibels, times in
// seconds, diffusion and density in percent, the reference in hertz.
struct I3DL2Reverb {
    int32_t room, roomHF;
    float roomRolloffFactor;
    float decayTime, decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float diffusion, density;
    float hfReference;
};

constexpr int REVERB_NUM_PRESETS = 30; // preset 30 is "none"
extern const I3DL2Reverb REVERB_PRESETS[REVERB_NUM_PRESETS];

// EFX (EAX) reverb parameters; those I3DL2 has no word for keep the EFX
// defaults.
struct EfxReverb {
    float density, diffusion;
    float gain, gainHF, gainLF;
    float decayTime, decayHFRatio, decayLFRatio;
    float reflectionsGain, reflectionsDelay;
    float lateReverbGain, lateReverbDelay;
    float echoTime, echoDepth, modulationTime, modulationDepth;
    float airAbsorptionGainHF, hfReference, lfReference, roomRolloffFactor;
    bool decayHFLimit;
};

// Millibels to a linear gain (10^(mB / 2000)); each value held to EFX's range.
EfxReverb REVERB_ConvertI3DL2(const I3DL2Reverb& preset);

// The echo in EFX terms. EFX's echo has two taps, the second LR delay after
// the first, and feeds the second back; the period of the repeats is their
// sum. Up to 207 ms the one tap carries the whole delay; past that the first
// tap stays at 207 ms and the second sits at the delay, so the repeats keep
// the asked period up to 611 ms (longer delays are held there).
struct EfxEcho {
    float delay, lrDelay, damping, feedback, spread;
    float slotGain; // the wet share of the mix (halved while the taps coincide)
};
EfxEcho ECHO_Convert(float wetDryMix, float feedback, float delayMilliseconds);

// The music equaliser: the three lower bands flat, the treble shelf at
// 10 kHz at the given gain (0.126 while sound effects play, 1.0 after).
struct EfxEqualizer {
    float lowGain, lowCutoff;
    float mid1Gain, mid1Center, mid1Width;
    float mid2Gain, mid2Center, mid2Width;
    float highGain, highCutoff;
};
EfxEqualizer EQUALIZER_MusicBands(float trebleGain);
// The treble gain for the hold counter (30 down to 0).
float EQUALIZER_TrebleGain(uint32_t holdCounter);
// The treble held down while effects play.
constexpr float EQUALIZER_HELD_TREBLE = 0.126f;
// The music sounds through two equalisers whose settings never change, one
// with its treble held down and one flat, and the treble gain between is a
// blend of the two: the flat one's share of the music (0 at the held treble,
// 1 at full treble). A gain of a voice's path glides across the mix it
// changes in, where an equaliser's settings changed under the sounding
// music would throw out a sample (a click).
float EQUALIZER_FlatShare(float trebleGain);
