/*
 * Turns the published I3DL2 reverb presets into EFX reverb parameters, works out the echo's two
 * EFX taps from one delay, and builds the music equaliser's bands and the treble blend. Preset
 * levels in millibels become linear gains through efx_Millibels, percentages become fractions, and
 * every derived value is clamped to the range the EFX parameter accepts; parameters I3DL2 has no
 * field for get fixed values.
 */
#include "sound/efx_parameters.h"

#include <cmath>

// In the order of the preset variable (snd_reverbpreset 0-29).
const I3DL2Reverb REVERB_PRESETS[REVERB_NUM_PRESETS] = {
    {-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f, 5000.0f},    // Default
    {-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f, 5000.0f},    // Generic
    {-1000, -6000, 0.0f, 0.17f, 0.10f, -1204, 0.001f, 207, 0.002f, 100.0f, 100.0f, 5000.0f},   // Padded cell
    {-1000, -454, 0.0f, 0.40f, 0.83f, -1646, 0.002f, 53, 0.003f, 100.0f, 100.0f, 5000.0f},     // Room
    {-1000, -1200, 0.0f, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f, 5000.0f},    // Bathroom
    {-1000, -6000, 0.0f, 0.50f, 0.10f, -1376, 0.003f, -1104, 0.004f, 100.0f, 100.0f, 5000.0f}, // Living room
    {-1000, -300, 0.0f, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100.0f, 100.0f, 5000.0f},      // Stone room
    {-1000, -476, 0.0f, 4.32f, 0.59f, -789, 0.020f, -289, 0.030f, 100.0f, 100.0f, 5000.0f},    // Auditorium
    {-1000, -500, 0.0f, 3.92f, 0.70f, -1230, 0.020f, -2, 0.029f, 100.0f, 100.0f, 5000.0f},     // Concert hall
    {-1000, 0, 0.0f, 2.91f, 1.30f, -602, 0.015f, -302, 0.022f, 100.0f, 100.0f, 5000.0f},       // Cave
    {-1000, -698, 0.0f, 7.24f, 0.33f, -1166, 0.020f, 16, 0.030f, 100.0f, 100.0f, 5000.0f},     // Arena
    {-1000, -1000, 0.0f, 10.05f, 0.23f, -602, 0.020f, 198, 0.030f, 100.0f, 100.0f, 5000.0f},   // Hangar
    {-1000, -4000, 0.0f, 0.30f, 0.10f, -1831, 0.002f, -1630, 0.030f, 100.0f, 100.0f, 5000.0f}, // Carpeted hallway
    {-1000, -300, 0.0f, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100.0f, 100.0f, 5000.0f},    // Hallway
    {-1000, -237, 0.0f, 2.70f, 0.79f, -1214, 0.013f, 395, 0.020f, 100.0f, 100.0f, 5000.0f},    // Stone corridor
    {-1000, -270, 0.0f, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 30.0f, 100.0f, 5000.0f},      // Alley
    {-1000, -3300, 0.0f, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79.0f, 100.0f, 5000.0f},   // Forest
    {-1000, -800, 0.0f, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50.0f, 100.0f, 5000.0f},   // City
    {-1000, -2500, 0.0f, 1.49f, 0.21f, -2780, 0.300f, -1434, 0.100f, 27.0f, 100.0f, 5000.0f},  // Mountains
    {-1000, -1000, 0.0f, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f, 5000.0f},  // Quarry
    {-1000, -2000, 0.0f, 1.49f, 0.50f, -2466, 0.179f, -1926, 0.100f, 21.0f, 100.0f, 5000.0f},  // Plain
    {-1000, 0, 0.0f, 1.65f, 1.50f, -1363, 0.008f, -1153, 0.012f, 100.0f, 100.0f, 5000.0f},     // Parking lot
    {-1000, -1000, 0.0f, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80.0f, 60.0f, 5000.0f},      // Sewer pipe
    {-1000, -4000, 0.0f, 1.49f, 0.10f, -449, 0.007f, 1700, 0.011f, 100.0f, 100.0f, 5000.0f},   // Under water
    {-1000, -600, 0.0f, 1.10f, 0.83f, -400, 0.005f, 500, 0.010f, 100.0f, 100.0f, 5000.0f},     // Small room
    {-1000, -600, 0.0f, 1.30f, 0.83f, -1000, 0.010f, -200, 0.020f, 100.0f, 100.0f, 5000.0f},   // Medium room
    {-1000, -600, 0.0f, 1.50f, 0.83f, -1600, 0.020f, -1000, 0.040f, 100.0f, 100.0f, 5000.0f},  // Large room
    {-1000, -600, 0.0f, 1.80f, 0.70f, -1300, 0.015f, -800, 0.030f, 100.0f, 100.0f, 5000.0f},   // Medium hall
    {-1000, -600, 0.0f, 1.80f, 0.70f, -2000, 0.030f, -1400, 0.060f, 100.0f, 100.0f, 5000.0f},  // Large hall
    {-1000, -200, 0.0f, 1.30f, 0.90f, 0, 0.002f, 0, 0.010f, 100.0f, 75.0f, 5000.0f},           // Plate
};

static float efx_Clamp(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}

// 10^(mB/2000) gives a linear gain: -1000 mB gives about 0.316, 0 gives 1.0 and -10000 gives
// 0.00001. The result is held to at most high, so positive levels are capped at each parameter's
// top.
static float efx_Millibels(int32_t level, float high)
{
    return efx_Clamp(std::pow(10.0f, float(level) / 2000.0f), 0.0f, high);
}

EfxReverb REVERB_ConvertI3DL2(const I3DL2Reverb& preset)
{
    EfxReverb reverb;
    // Percent to a fraction: 100.0 becomes 1.0.
    reverb.density = efx_Clamp(preset.density / 100.0f, 0.0f, 1.0f);
    reverb.diffusion = efx_Clamp(preset.diffusion / 100.0f, 0.0f, 1.0f);
    reverb.gain = efx_Millibels(preset.room, 1.0f);
    reverb.gainHF = efx_Millibels(preset.roomHF, 1.0f);
    reverb.gainLF = 1.0f;
    // Decay is held to 0.1-20 s, so the hangar's 10.05 s passes unchanged.
    reverb.decayTime = efx_Clamp(preset.decayTime, 0.1f, 20.0f);
    reverb.decayHFRatio = efx_Clamp(preset.decayHFRatio, 0.1f, 2.0f);
    reverb.decayLFRatio = 1.0f;
    // Reflections may boost up to 3.16 (+1000 mB); the sewer pipe's 429 mB gives about 1.64.
    reverb.reflectionsGain = efx_Millibels(preset.reflections, 3.16f);
    reverb.reflectionsDelay = efx_Clamp(preset.reflectionsDelay, 0.0f, 0.3f);
    // Late reverb may boost up to 10.0 (+2000 mB); the bathroom's 1030 mB gives about 3.27.
    reverb.lateReverbGain = efx_Millibels(preset.reverb, 10.0f);
    reverb.lateReverbDelay = efx_Clamp(preset.reverbDelay, 0.0f, 0.1f);
    reverb.echoTime = 0.25f;
    reverb.echoDepth = 0.0f;
    reverb.modulationTime = 0.25f;
    reverb.modulationDepth = 0.0f;
    reverb.airAbsorptionGainHF = 0.994f;
    reverb.hfReference = efx_Clamp(preset.hfReference, 1000.0f, 20000.0f);
    reverb.lfReference = 250.0f;
    reverb.roomRolloffFactor = efx_Clamp(preset.roomRolloffFactor, 0.0f, 10.0f);
    reverb.decayHFLimit = true;
    return reverb;
}

EfxEcho ECHO_Convert(float wetDryMix, float feedback, float delayMilliseconds)
{
    // The most the first tap can take, and the most the second can add after it; their sum, 0.611
    // s, is the longest delay the echo keeps.
    constexpr float maxDelay = 0.207f, maxLRDelay = 0.404f;
    const float delay = efx_Clamp(delayMilliseconds / 1000.0f, 0.0f, maxDelay + maxLRDelay);
    EfxEcho echo;
    // Traced: 150 ms gives delay 0.150 and lrDelay 0, so the slot gain is halved; 400 ms gives
    // 0.207 and 0.193; 1000 ms is first held to 0.611 and gives 0.207 and 0.404.
    echo.delay = delay < maxDelay ? delay : maxDelay;
    echo.lrDelay = delay - echo.delay;
    echo.damping = 0.0f;
    echo.feedback = efx_Clamp(feedback, 0.0f, 1.0f);
    echo.spread = 0.0f;
    // With one delay the two taps coincide and sound twice as loud.
    echo.slotGain = efx_Clamp(wetDryMix, 0.0f, 1.0f) * (echo.lrDelay > 0.0f ? 1.0f : 0.5f);
    return echo;
}

// Only the treble shelf varies; any requested gain is held to 0.126-7.943, the range EFX allows
// for the high gain.
EfxEqualizer EQUALIZER_MusicBands(float trebleGain)
{
    EfxEqualizer bands;
    bands.lowGain = 1.0f;
    bands.lowCutoff = 800.0f;
    bands.mid1Gain = 1.0f;
    bands.mid1Center = 2000.0f;
    bands.mid1Width = 1.0f;
    bands.mid2Gain = 1.0f;
    bands.mid2Center = 6000.0f;
    bands.mid2Width = 1.0f;
    bands.highGain = efx_Clamp(trebleGain, 0.126f, 7.943f);
    bands.highCutoff = 10000.0f;
    return bands;
}

// A straight line from the held treble at a counter of 30 to 1.0 at 0: a counter of 15 gives 0.5 *
// 0.874 + 0.126 = 0.563.
float EQUALIZER_TrebleGain(uint32_t holdCounter)
{
    return (1.0f - float(holdCounter) / 30.0f) * (1.0f - EQUALIZER_HELD_TREBLE) + EQUALIZER_HELD_TREBLE;
}

// The inverse of EQUALIZER_TrebleGain's line: 0.126 gives 0, 0.563 gives 0.5 and 1.0 gives 1;
// gains above 1.0 are held at a share of 1.
float EQUALIZER_FlatShare(float trebleGain)
{
    return efx_Clamp((trebleGain - EQUALIZER_HELD_TREBLE) / (1.0f - EQUALIZER_HELD_TREBLE), 0.0f, 1.0f);
}
