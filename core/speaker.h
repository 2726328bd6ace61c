// Speakers ("speakerdef" files): who talks in storyboards and cutscenes,
// with a display name, a portrait image and a colour.
#pragma once

#include <cstdint>

struct SpeakerDefinition {
    char name[32];
    char display[32];
    char portrait[128];
    float color[3]; // red, green, blue
};

// Reads every file under "speakerdef".
void SPEAKER_Construct();
void SPEAKER_Destruct();
// The first speaker of that name (ignoring case), or null.
SpeakerDefinition* SPEAKER_FindSpeaker(const char* name);
// Reads the speaker records of the open tokenizer file (speakerdef).
void speaker_ParseSpeaker(const char* fileName);
