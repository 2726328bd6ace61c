/*
 * Loads cutscene definitions from the "cutscenedef" folder and plays one at a time as a dialogue
 * overlay driven by a state number. State 1 slides a blank portrait and the dialogue box in over
 * 30 ticks, and state 3 holds them for 30 ticks. State 4 types the current line one character per
 * tick, state 5 waits with the line shown, and state 2 slides out over 30 ticks before 0 hides it.
 * Tick advances timed states while the map runs, and input skips typing, moves to the next line or
 * closes. Draw turns state and tick counts into offsets, alpha and typed text.
 */
#include "game/frontend/story/cutscene.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/definition_file.h"
#include "core/error.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/speaker.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/story/storyboard.h"
#include "game/world/map.h"

#include <cstring>

// Slide offsets indexed by tick. The slide-in reads the table backwards (29 - n) and the slide-out
// forwards, so the panels travel the same curve both ways.
const uint32_t CUTSCENE_SLIDE[30] = {0,  0,  0,  1,  3,  5,  7,   10,  13,  17,  21,  26,  31,  37,  43,
                                     50, 57, 65, 73, 81, 90, 100, 110, 120, 131, 143, 154, 166, 180, 192};

static std::vector<Cutscene> cutscene_list;
static Cutscene cutscene_record;
// Index into cutscene_list, or -1 when no cutscene has been started.
static int32_t cutscene_current = -1;
static uint32_t cutscene_state;
static uint32_t cutscene_line;
static uint32_t cutscene_characters;
static uint32_t cutscene_fadeTicks;
// Name queued to start with the next map; empty for none.
static char cutscene_newMapCutscene[32];

static const char* const cutscene_FUNCTION = "cutscene_ParseCutscene";

// ---------------------------------------------------------------- definitions

static void cutscene_Property(const char* key, const char* fileName)
{
    // Keys are cut to 31 characters. "name" and "line" are matched case-insensitively, and any
    // other key is a fatal error.
    char shortKey[32];
    TEXT_Copy(shortKey, key);
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in cutscene definition for property \"%s\" in file \"%s\"!\n",
                              cutscene_FUNCTION, shortKey, fileName))
        return;
    if (TEXT_EqualNoCase(shortKey, "name")) {
        TEXT_Copy(cutscene_record.name, value);
        return;
    }
    if (!TEXT_EqualNoCase(shortKey, "line")) {
        ERROR_FatalError("%s: Unknown property \"%s\" in cutscene definition in file \"%s\"!\n", cutscene_FUNCTION,
                         shortKey, fileName);
        return;
    }
    // A line property reads "{", speaker, ",", text, "}", and the value token must be the lone
    // brace.
    if (value[0] != '{' || value[1]) {
        ERROR_FatalError("%s: Expected '{' in \"%s\" definition.", cutscene_FUNCTION, shortKey);
        return;
    }
    CutsceneLine line{};
    TEXT_Copy(line.speaker, DEFINITION_NextToken());
    if (!DEFINITION_Expect(",", "%s: Expected ',' in \"%s\" definition.", cutscene_FUNCTION, shortKey))
        return;
    TEXT_Copy(line.text, DEFINITION_NextToken());
    // Colour codes are converted once, at load, so the stored text is what gets typed out.
    FONT_ProcessColorCodes(line.text);
    if (!DEFINITION_Expect("}", "%s: Expected '}' in \"%s\" definition.", cutscene_FUNCTION, shortKey))
        return;
    cutscene_record.lines.push_back(line);
}

void cutscene_ParseCutscene(const char* fileName)
{
    // A "clearcutscenes" record empties the list. Every other record starts from an empty Cutscene
    // and is appended whole when it ends, so lines never carry over between records.
    static const DefinitionRecordReader reader = {
        "clearcutscenes",
        [] { cutscene_list.clear(); },
        [] { cutscene_record = Cutscene{}; },
        cutscene_Property,
        [] { cutscene_list.push_back(cutscene_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void CUTSCENE_Construct()
{
    cutscene_current = -1;
    cutscene_state = cutscene_line = cutscene_characters = cutscene_fadeTicks = 0;
    cutscene_newMapCutscene[0] = 0;
    cutscene_list.clear();
    DEFINITION_ReadFolder("cutscenedef", cutscene_ParseCutscene);
}

void CUTSCENE_Destruct()
{
    cutscene_current = -1;
    cutscene_state = 0;
    cutscene_list.clear();
}

// ---------------------------------------------------------------- state

const Cutscene* CUTSCENE_GetCurrent()
{
    return cutscene_current >= 0 ? &cutscene_list[size_t(cutscene_current)] : nullptr;
}

int32_t CUTSCENE_GetNumCutscenes()
{
    return int32_t(cutscene_list.size());
}

uint32_t CUTSCENE_GetState()
{
    return cutscene_state;
}

uint32_t CUTSCENE_GetFadeTicks()
{
    return cutscene_fadeTicks;
}

uint32_t CUTSCENE_GetLineIndex()
{
    return cutscene_line;
}

bool CUTSCENE_AreCutscenesAllowed()
{
    // Cutscenes play only in game mode 0, and never while a replay is recording or playing back.
    return GAME_GetGameMode() == 0 && REPLAY_GetRecordingState() == 0 && REPLAY_GetPlaybackState() == 0;
}

void CUTSCENE_Start(const char* name)
{
    if (!CUTSCENE_AreCutscenesAllowed())
        return;
    for (size_t i = 0; i < cutscene_list.size(); i++)
        if (TEXT_EqualNoCase(cutscene_list[i].name, name)) {
            cutscene_current = int32_t(i);
            cutscene_state = 1;
            cutscene_line = 0;
            cutscene_characters = 0;
            cutscene_fadeTicks = 0;
            return;
        }
    // An unknown name leaves any running cutscene as it was.
    if (gm_developer.GetValue())
        CONSOLE_Printf(2, "%s: WARNING! Cutscene \"%s\" not found!", "CUTSCENE_Start", name);
}

void CUTSCENE_Stop()
{
    cutscene_state = 0;
}

void CUTSCENE_SetNewMapCutscene(const char* name)
{
    TEXT_Copy(cutscene_newMapCutscene, name ? name : "");
}

const char* CUTSCENE_GetNewMapCutscene()
{
    return cutscene_newMapCutscene;
}

void CUTSCENE_StartNewMapCutscene()
{
    if (!cutscene_newMapCutscene[0])
        return;
    // The queued name is copied out and cleared before starting, so it is used up even when
    // cutscenes are not allowed or the name is unknown.
    char name[32];
    TEXT_Copy(name, cutscene_newMapCutscene);
    cutscene_newMapCutscene[0] = 0;
    CUTSCENE_Start(name);
}

static const CutsceneLine* cutscene_CurrentLine()
{
    const Cutscene* current = CUTSCENE_GetCurrent();
    // Null when no cutscene is current or the line index has run past the end; Tick and Draw treat
    // both as nothing to show.
    return current && cutscene_line < current->lines.size() ? &current->lines[cutscene_line] : nullptr;
}

static void cutscene_Close()
{
    // Closing always restarts the 30-tick slide-out from its first tick.
    cutscene_state = 2;
    cutscene_fadeTicks = 0;
}

void CUTSCENE_Tick()
{
    // Timed states stand still while the map is not running, but input can still change the state.
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    switch (cutscene_state) {
    case 1:
        if (++cutscene_fadeTicks >= 30) {
            cutscene_state = 3;
            cutscene_fadeTicks = 0;
        }
        break;
    case 2:
        if (++cutscene_fadeTicks >= 30)
            cutscene_state = 0;
        break;
    case 3:
        if (++cutscene_fadeTicks >= 30) {
            // A cutscene without lines has nothing to show: it closes.
            if (!cutscene_CurrentLine())
                cutscene_Close();
            else
                cutscene_state = 4;
        }
        break;
    case 4: {
        const CutsceneLine* line = cutscene_CurrentLine();
        if (!line) {
            cutscene_Close();
            break;
        }
        // One character is added per tick until the count reaches the text length, so an empty
        // text moves to waiting after one tick.
        if (++cutscene_characters >= strlen(line->text)) {
            cutscene_state = 5;
            cutscene_characters = 0;
        }
        break;
    }
    default:
        break;
    }
}

bool CUTSCENE_HandleInput(const InputEvent& event)
{
    if (event.type != INPUTEVENT_PRESSED)
        return false;
    // Codes 57 and 276 advance and codes 1 and 277 skip; both count only as presses.
    const bool next = event.code == 57 || event.code == 276;
    const bool skip = event.code == 1 || event.code == 277;
    // During typing, advance shows the whole line at once. While waiting, it moves to the next
    // line, or closes after the last one.
    if (next && cutscene_state == 4) {
        cutscene_state = 5;
        return true;
    }
    if (next && cutscene_state == 5) {
        cutscene_characters = 0;
        const Cutscene* current = CUTSCENE_GetCurrent();
        if (current && cutscene_line + 1 < current->lines.size()) {
            cutscene_line++;
            cutscene_state = 4;
        } else
            cutscene_Close();
        return true;
    }
    if (skip && (cutscene_state == 1 || cutscene_state == 3 || cutscene_state == 4 || cutscene_state == 5)) {
        // Closing from the opening slide starts the slide-out where the
        // slide-in had got to.
        cutscene_Close();
        return true;
    }
    // Presses in states 0 and 2 return false and are not used here.
    return false;
}

// ---------------------------------------------------------------- drawing

void CUTSCENE_Draw()
{
    if (cutscene_state == 0)
        return;
    // n is capped at 29 to stay inside the table. At tick 0 of the slide-in the offset is
    // CUTSCENE_SLIDE[29] = 192 with alpha 0, and at tick 29 it is CUTSCENE_SLIDE[0] = 0 with alpha
    // 29/30.
    const uint32_t n = cutscene_fadeTicks < 30 ? cutscene_fadeTicks : 29;
    float offset = 0, alpha = 1;
    if (cutscene_state == 1) {
        offset = float(CUTSCENE_SLIDE[29 - n]);
        alpha = float(cutscene_fadeTicks) / 30.0f;
    } else if (cutscene_state == 2) {
        offset = float(CUTSCENE_SLIDE[n]);
        alpha = float(30 - int32_t(cutscene_fadeTicks)) / 30.0f;
    }
    const CutsceneLine* line = cutscene_state >= 4 ? cutscene_CurrentLine() : nullptr;
    const SpeakerDefinition* speaker = line ? SPEAKER_FindSpeaker(line->speaker) : nullptr;
    const TextureRecord* portrait = nullptr;
    // States up to 3 show the blank portrait. From state 4 the speaker's portrait is shown, or
    // none when the speaker is not found, though the text is still drawn.
    if (cutscene_state <= 3)
        portrait = TEXTURE_FindTexture("portrait_blank.png", TEXTURE_GENERAL);
    else if (speaker)
        portrait = TEXTURE_FindTexture(speaker->portrait, TEXTURE_GENERAL);
    // The portrait slides up and the box slides down by the same offset.
    if (portrait)
        RENDERER_DrawQuad(portrait, 336.0f, 64.0f - offset, RENDER_4_3, RENDER_SIZE, 352.0, 352.0, RENDER_ALPHA,
                          double(alpha), RENDER_END);
    if (const TextureRecord* box = TEXTURE_FindTexture("cutscene_dialogbox.png", TEXTURE_GENERAL))
        RENDERER_DrawQuad(box, 64.0f, 480.0f + offset, RENDER_4_3, RENDER_SIZE, 896.0, 224.0, RENDER_ALPHA,
                          double(alpha), RENDER_END);
    if (!line)
        return;
    if (speaker)
        RENDERER_DrawText(speaker->display, 144.0f, 509.0f, RENDER_4_3, RENDER_FONT, FONT_GetDefaultFont(),
                          RENDER_SCALE, 1.5, RENDER_COLOR, double(speaker->color[0]), double(speaker->color[1]),
                          double(speaker->color[2]), RENDER_END);
    // While typing, only the typed count is drawn; in state 5 the full text is drawn.
    const uint32_t shown = cutscene_state == 4 ? cutscene_characters : uint32_t(strlen(line->text));
    storyboard_DrawTypedText(line->text, shown, 144.0f, 568.0f, 736.0f, 1.0f);
}
