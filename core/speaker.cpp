/*
 * Keeps the speaker definitions read from the speakerdef folder in one list. The list is filled
 * record by record through the shared definition reader and searched by name.
 */
#include "core/speaker.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"

#include <cstdlib>
#include <vector>

static std::vector<SpeakerDefinition> speaker_speakers;
static SpeakerDefinition speaker_record;

static const char* const speaker_FUNCTION = "speaker_ParseSpeaker";

static void speaker_Property(const char* key, const char* fileName)
{
    // Only "color" takes a braced list: after the "=" it reads three values such as {1, 0.5, 0}
    // into red, green and blue. atof turns a non-numeric entry into 0.
    if (TEXT_EqualNoCase(key, "color")) {
        if (!DEFINITION_Expect("=", "%s: Missing \"=\" in speaker definition for property \"%s\" in file \"%s\"!\n",
                               speaker_FUNCTION, key, fileName))
            return;
        static const DefinitionListMessages messages = {"%s: Expected '{' in \"%s\" definition.",
                                                        "%s: Expected ',' in \"%s\" definition.",
                                                        "%s: Expected '}' in \"%s\" definition."};
        char values[3][PARSER_TOKEN_SIZE];
        if (!DEFINITION_ReadList(values, 3, messages, speaker_FUNCTION, key))
            return;
        for (int i = 0; i < 3; i++)
            speaker_record.color[i] = float(atof(values[i]));
        return;
    }
    // Every other key takes one value after "="; a key that none of the branches know is fatal.
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in speaker definition for property \"%s\" in file \"%s\"!\n",
                              speaker_FUNCTION, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(speaker_record.name, value);
    else if (TEXT_EqualNoCase(key, "display"))
        TEXT_Copy(speaker_record.display, value);
    else if (TEXT_EqualNoCase(key, "portrait"))
        TEXT_Copy(speaker_record.portrait, value);
    else
        ERROR_FatalError("%s: Unknown property \"%s\" in speaker definition in file \"%s\"!\n", speaker_FUNCTION, key,
                         fileName);
}

void speaker_ParseSpeaker(const char* fileName)
{
    // Each record starts from a zeroed definition, so a speaker without a color line stays black
    // (0, 0, 0), and any missing name stays empty.
    static const DefinitionRecordReader reader = {
        "clearspeakers",
        [] { speaker_speakers.clear(); },
        [] { speaker_record = SpeakerDefinition{}; },
        speaker_Property,
        [] { speaker_speakers.push_back(speaker_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SPEAKER_Construct()
{
    DEFINITION_ReadFolder("speakerdef", speaker_ParseSpeaker);
}

void SPEAKER_Destruct()
{
    speaker_speakers.clear();
}

// Case is ignored and the first match wins. The pointer is into the vector, so appending or
// clearing speakers invalidates it.
SpeakerDefinition* SPEAKER_FindSpeaker(const char* name)
{
    for (SpeakerDefinition& speaker : speaker_speakers)
        if (TEXT_EqualNoCase(speaker.name, name))
            return &speaker;
    return nullptr;
}
