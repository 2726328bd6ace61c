// Which sound a player heard: the game's mix, as the journey pulled it from
// the loopback device, held against the sample data's own sound files
// (data/audio/sounds), which are decoded here, apart from the game's sound
// code. An event that plays another event's sound, plays nothing or plays
// it at no volume is told apart from one that plays its own.
#pragma once

#include "tests/journeys/harness/game_journey.h"

#include <string>
#include <vector>

// How closely the mix follows the sound file where it matches best: the
// normalised cross-correlation of the mix (both channels summed) with the
// file's samples brought to the mix's rate, over the stretch where the two
// overlap (the sound may have begun a little before the listening did). 1
// for the file's sound heard alone at any loudness; near 0 for another sound
// or silence; -1 when the file cannot be read.
double HEARDSOUND_Likeness(const JourneySound& heard, const std::string& file);

// How loud the file's sound is heard in the mix where it matches best: the
// gain by which the file's samples (its channels summed, at the mix's rate)
// best fit the mix there, 1 for the file as it stands, a half for it at
// half its amplitude; -1 when the file cannot be read.
double HEARDSOUND_Loudness(const JourneySound& heard, const std::string& file);

// The likeness at or above which the file's sound is taken as heard: its
// own sound under the hum and the other sounds of a map stays well above
// it; another sound of the sample data falls well below it.
constexpr double HEARDSOUND_HEARD = 0.6;

// Stops listening and checks that one of the sound files (an event that
// rotates through several plays one of them) was heard, naming what should
// have been heard and how alike each file was; the mix is kept as
// <journey>-<what>.wav beside the journey's pictures, to listen to.
void HEARDSOUND_ExpectHeard(const CJourney& journey, const char* what, const std::vector<std::string>& files);
