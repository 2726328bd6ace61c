/*
 * Loads storyboard definitions from the storyboarddef folder into a list and plays one of them at
 * a time through a tick-driven state machine. A storyboard mixes plain lines (speaker, panel
 * image, text) with command lines whose first field names a command. Playback keeps one index over
 * all lines, and each advance runs the commands that stand before the next plain line.
 * storyboard_play.state goes 1 (black), 2 (fade in), 4 (typing), 5 (waiting), 6 (moving on) and
 * back to 4, or through 3 (closing fade) and 7 (black) to the target. STORYBOARD_Tick drives the
 * timed steps, STORYBOARD_HandleInput the player's steps, and the drawing code reads the same
 * playback.
 */
#include "game/frontend/story/storyboard.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/definition_file.h"
#include "core/error.h"
#include "game/play/player_spawn.h"
#include "core/main_loop.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>

// All loaded storyboards; storyboard_current indexes into it, so the list is cleared only together
// with resetting that index to -1.
static std::vector<Storyboard> storyboard_list;
// The record being filled while a definition is parsed; it is copied into the list when the record
// ends.
static Storyboard storyboard_record;
static int32_t storyboard_current = -1;
static StoryboardPlayback storyboard_play;

static const char* const storyboard_FUNCTION = "storyboard_ParseStoryboard";
// Index i of this table becomes the StoryboardCommand value i, so the order must match the enum;
// slot 0 stays null because 0 means a plain line.
static const char* const storyboard_COMMANDS[] = {nullptr,          "!fadetoandfromblack", "!fadetonextpanel",
                                                  "!pandown",       "!flashredlight",      "!shakescreen",
                                                  "!switchmusic",   "!playsound",          "!playloopingsound"};

// ---------------------------------------------------------------- definitions

static void storyboard_ReadLine(const char* key)
{
    // A line is three comma-separated tokens closed by '}': speaker or command, image or argument,
    // text. On the first missing separator the line is dropped, not stored half-filled.
    char fields[3][PARSER_TOKEN_SIZE];
    for (int i = 0; i < 3; i++) {
        TEXT_Copy(fields[i], DEFINITION_NextToken());
        if (!DEFINITION_Expect(i < 2 ? "," : "}",
                               i < 2 ? "%s: Expected ',' in \"%s\" definition." : "%s: Expected '}' in \"%s\" definition.",
                               storyboard_FUNCTION, key))
            return;
    }
    StoryboardLine line{};
    TEXT_Copy(line.speaker, fields[0]);
    TEXT_Copy(line.image, fields[1]);
    TEXT_Copy(line.text, fields[2]);
    // A speaker field that equals a command name (ignoring case) turns the line into that command;
    // the loop starts at 1 to skip the null slot.
    for (uint32_t command = 1; command < sizeof(storyboard_COMMANDS) / sizeof(*storyboard_COMMANDS); command++)
        if (TEXT_EqualNoCase(fields[0], storyboard_COMMANDS[command]))
            line.command = command;
    storyboard_record.lines.push_back(line);
}

static void storyboard_Property(const char* key, const char* fileName)
{
    // Messages and comparisons use this 32-character copy of the key.
    char shortKey[32];
    TEXT_Copy(shortKey, key);
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in storyboard definition for property \"%s\" in file \"%s\"!\n",
                              storyboard_FUNCTION, shortKey, fileName))
        return;
    if (TEXT_EqualNoCase(shortKey, "name"))
        TEXT_Copy(storyboard_record.name, value);
    else if (TEXT_EqualNoCase(shortKey, "music"))
        TEXT_Copy(storyboard_record.music, value);
    else if (TEXT_EqualNoCase(shortKey, "line")) {
        // The value of a line property must be exactly the single token "{"; anything longer, such
        // as "{x", is a fatal error.
        if (value[0] != '{' || value[1]) {
            ERROR_FatalError("%s: Expected '{' in \"%s\" definition.", storyboard_FUNCTION, shortKey);
            return;
        }
        storyboard_ReadLine(shortKey);
    } else
        ERROR_FatalError("%s: Unknown property \"%s\" in storyboard definition in file \"%s\"!\n", storyboard_FUNCTION,
                         shortKey, fileName);
}

void storyboard_ParseStoryboard(const char* fileName)
{
    // The lambdas empty the list on the clear keyword, start each record from a zeroed Storyboard
    // and append the finished record.
    static const DefinitionRecordReader reader = {
        "clearstoryboards",
        [] { storyboard_list.clear(); },
        [] { storyboard_record = Storyboard{}; },
        storyboard_Property,
        [] { storyboard_list.push_back(storyboard_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

// Resets playback and the current index before the folder is read, so nothing points into the list
// while it is rebuilt.
void STORYBOARD_Construct()
{
    storyboard_play = StoryboardPlayback{};
    storyboard_current = -1;
    storyboard_list.clear();
    DEFINITION_ReadFolder("storyboarddef", storyboard_ParseStoryboard);
}

void STORYBOARD_Destruct()
{
    storyboard_current = -1;
    storyboard_list.clear();
}

const StoryboardPlayback& STORYBOARD_GetPlayback()
{
    return storyboard_play;
}

const Storyboard* STORYBOARD_GetCurrent()
{
    // The pointer goes into the vector and stays usable only until the list is cleared or grows.
    return storyboard_current >= 0 ? &storyboard_list[size_t(storyboard_current)] : nullptr;
}

int32_t STORYBOARD_GetNumStoryboards()
{
    return int32_t(storyboard_list.size());
}

const Storyboard* STORYBOARD_GetStoryboard(int32_t index)
{
    return index >= 0 && size_t(index) < storyboard_list.size() ? &storyboard_list[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------- lines

static const std::vector<StoryboardLine>& storyboard_Lines()
{
    // A static empty list lets callers take a reference even when no storyboard runs, so every
    // line lookup then finds nothing.
    static const std::vector<StoryboardLine> none;
    const Storyboard* current = STORYBOARD_GetCurrent();
    return current ? current->lines : none;
}

// The current plain line, or null past the last one.
static const StoryboardLine* storyboard_CurrentLine()
{
    const std::vector<StoryboardLine>& lines = storyboard_Lines();
    // play.line counts command lines too; after storyboard_ApplyCommands it rests on a plain line
    // or past the end, which yields null.
    return storyboard_play.line < lines.size() ? &lines[storyboard_play.line] : nullptr;
}

// The first plain line after the given index, or null.
static const StoryboardLine* storyboard_NextPlainLine(uint32_t index)
{
    const std::vector<StoryboardLine>& lines = storyboard_Lines();
    // Starts one after index, so the line being shown is never returned; command lines are passed
    // over.
    for (size_t i = size_t(index) + 1; i < lines.size(); i++)
        if (lines[i].command == STORYBOARDCOMMAND_NONE)
            return &lines[i];
    return nullptr;
}

static uint32_t storyboard_TextLength()
{
    const StoryboardLine* line = storyboard_CurrentLine();
    return line ? uint32_t(strlen(line->text)) : 0;
}

static void storyboard_BlackFlash(uint32_t fadeOut)
{
    // A black screen flash lasting 30 ticks; fadeOut is handed through unchanged.
    SCREENFLASH_AddFlash(fadeOut, 0xFF000000u, 30);
}

// The commands from the current line on, then on to the next plain line
// (or the end of the list).
static void storyboard_ApplyCommands()
{
    const std::vector<StoryboardLine>& lines = storyboard_Lines();
    // Runs each command at play.line and steps past it, stopping at the first plain line. The two
    // fade commands fall to the default case here, since storyboard_LookAhead acts on them before
    // the advance.
    for (; storyboard_play.line < lines.size() && lines[storyboard_play.line].command; storyboard_play.line++) {
        const StoryboardLine& line = lines[storyboard_play.line];
        switch (line.command) {
        case STORYBOARDCOMMAND_PANDOWN: {
            // A length of 0 or one that is not a number would divide by 0
            // when the panel is placed: no pan then.
            char* end = nullptr;
            // The argument sits in the image field. For example "120" pans over 120 ticks, while
            // "0" or "abc" leaves pan off with length 0.
            const long length = strtol(line.image, &end, 10);
            storyboard_play.pan = end != line.image && length > 0;
            storyboard_play.panPosition = 0;
            storyboard_play.panLength = storyboard_play.pan ? uint32_t(length) : 0;
            break;
        }
        case STORYBOARDCOMMAND_FLASHREDLIGHT:
            storyboard_play.redLight = 1;
            break;
        case STORYBOARDCOMMAND_SHAKESCREEN:
            storyboard_play.shake = 1;
            break;
        case STORYBOARDCOMMAND_SWITCHMUSIC:
            // The music was loaded by STORYBOARD_Start, which loads the image of every
            // switch-music line.
            SOUND_PlayMusic(line.image, 1, 3);
            break;
        case STORYBOARDCOMMAND_PLAYSOUND:
            SOUND_PlaySoundEffect(line.image, nullptr, 1.0f, 8, 2, 1, 0);
            break;
        case STORYBOARDCOMMAND_PLAYLOOPINGSOUND:
            SOUND_PlaySoundEffect(line.image, nullptr, 1.0f, 9, 2, 1, 0);
            break;
        default:
            break;
        }
    }
}

// The transitions that the commands after the current line ask for.
static void storyboard_LookAhead()
{
    const std::vector<StoryboardLine>& lines = storyboard_Lines();
    // Scans only the command run right after the shown line, the commands that will be applied
    // when the player moves on. It sets the fade flags and restarts the transition count that tick
    // state 6 waits on.
    for (size_t i = size_t(storyboard_play.line) + 1; i < lines.size() && lines[i].command; i++) {
        if (lines[i].command == STORYBOARDCOMMAND_FADETOANDFROMBLACK) {
            storyboard_play.fadeToBlack = 1;
            storyboard_play.transition = 0;
            storyboard_BlackFlash(0);
        } else if (lines[i].command == STORYBOARDCOMMAND_FADETONEXTPANEL) {
            storyboard_play.fadeToNext = 1;
            storyboard_play.transition = 0;
        }
    }
}

static void storyboard_EnterNextLine()
{
    // Both lines are taken before play.line moves, so the pan check compares the panel being left
    // with the one about to be shown.
    const StoryboardLine* left = storyboard_CurrentLine();
    const StoryboardLine* next = storyboard_NextPlainLine(storyboard_play.line);
    storyboard_play.charactersShown = 0;
    storyboard_play.delay = 0;
    storyboard_play.state = 4;
    // Steps past the plain line just shown, unless already past the end; storyboard_ApplyCommands
    // then moves on through any commands to the next plain line.
    if (storyboard_play.line < storyboard_Lines().size())
        storyboard_play.line++;
    // A pan carries over only when the next plain line shows the same image; any other change
    // stops it, and a later pan-down command can start a new one.
    if (!left || !next || !TEXT_EqualNoCase(left->image, next->image))
        storyboard_play.pan = 0;
    // A fade-to-black started by storyboard_LookAhead with a flash of fadeOut 0 is closed here
    // with fadeOut 1, once the new line is in place.
    if (storyboard_play.fadeToBlack) {
        storyboard_play.fadeToBlack = 0;
        storyboard_BlackFlash(1);
    }
    storyboard_play.fadeToNext = 0;
    storyboard_ApplyCommands();
}

// ---------------------------------------------------------------- start and stop

static void storyboard_GoToTarget(const char* target)
{
    // "!credits" clears the carried player state and runs the credits; any other target is loaded
    // as a map after a loading tip and image are picked.
    if (TEXT_EqualNoCase(target, "!credits")) {
        PLAYER_ClearCarriedState();
        CREDITS_Start(false);
    } else {
        LOADING_PickTipAndImage();
        MAP_ChangeMap(target);
    }
}

void STORYBOARD_Start(const char* name, const char* target)
{
    int32_t found = -1;
    // Takes the first name that matches, ignoring case; later duplicates are never played.
    for (size_t i = 0; i < storyboard_list.size() && found < 0; i++)
        if (TEXT_EqualNoCase(storyboard_list[i].name, name))
            found = int32_t(i);
    if (found < 0) {
        if (gm_developer.GetValue())
            CONSOLE_Printf(2, "%s: WARNING! Storyboard \"%s\" not found!", "STORYBOARD_Start", name);
        // The caller has already left the previous map: without a
        // storyboard to lead on, the target follows at once.
        char copy[260];
        TEXT_Copy(copy, target ? target : "");
        storyboard_GoToTarget(copy);
        return;
    }
    // Playback starts from zero at state 1, and the commands before the first plain line (a pan,
    // for instance) take effect before anything is shown.
    storyboard_current = found;
    storyboard_play = StoryboardPlayback{};
    storyboard_play.state = 1;
    TEXT_Copy(storyboard_play.target, target ? target : "");
    storyboard_ApplyCommands();

    const Storyboard& board = storyboard_list[size_t(found)];
    if (board.music[0])
        SOUND_LoadMusicFile(board.music);
    // Preloads what playback will need: each plain line's panel into the loading texture group and
    // each switched music file.
    for (const StoryboardLine& line : board.lines) {
        if (line.command == STORYBOARDCOMMAND_NONE)
            TEXTURE_LoadTexture(line.image, TEXTURE_LOADING, true);
        else if (line.command == STORYBOARDCOMMAND_SWITCHMUSIC)
            SOUND_LoadMusicFile(line.image);
    }
    TEXTURE_SortTextures(TEXTURE_LOADING);
    // Zeroed so the state-2 fade-in counts its 30 ticks from the start.
    storyboard_play.fadeTimer = 0;
}

static void storyboard_UnloadSwitchedMusic()
{
    for (const StoryboardLine& line : storyboard_Lines())
        if (line.command == STORYBOARDCOMMAND_SWITCHMUSIC)
            SOUND_UnloadMusic(line.image);
}

void STORYBOARD_Stop()
{
    // Drops the panels and switched music at once; the storyboard's own music is unloaded only by
    // the closing fade in tick state 3.
    TEXTURE_FreeTextures(TEXTURE_LOADING);
    storyboard_play.state = 0;
    storyboard_UnloadSwitchedMusic();
}

// ---------------------------------------------------------------- tick and input

static void storyboard_Skip()
{
    // State 3 is the closing fade: a 30-tick black flash while the sound fades over 30 ticks, with
    // fadeTimer counting the same span in STORYBOARD_Tick.
    storyboard_play.state = 3;
    storyboard_BlackFlash(0);
    storyboard_play.fadeTimer = 0;
    SOUND_StartFade(0, 1, 1, 30);
}

void STORYBOARD_Tick()
{
    StoryboardPlayback& play = storyboard_play;
    const uint32_t state = play.state;
    // The pan moves one step per tick in states 2 to 6, up to panLength, so a 120-tick pan reaches
    // the bottom 120 ticks after it started whatever the player does.
    if (state >= 2 && state <= 6 && play.pan && play.panPosition < play.panLength)
        play.panPosition++;
    const Storyboard* board = STORYBOARD_GetCurrent();
    switch (state) {
    // State 1 lasts a single tick: the storyboard's music starts and a black flash opens the fade
    // in.
    case 1:
        if (board && board->music[0])
            SOUND_PlayMusic(board->music, 1, 3);
        storyboard_BlackFlash(1);
        play.state = 2;
        break;
    case 2:
        // After 30 ticks of fade in, typing begins, with any commands at the current index applied
        // first.
        if (++play.fadeTimer >= 30) {
            play.state = 4;
            play.fadeTimer = 0;
            storyboard_ApplyCommands();
        }
        break;
    case 3:
        // Typing continues during the closing fade, so text that was still appearing keeps growing
        // on screen.
        if (play.charactersShown < storyboard_TextLength())
            play.charactersShown++;
        // After 30 ticks the music and all sounds are stopped and state 7 holds black for another
        // 30.
        if (++play.fadeTimer >= 30) {
            play.state = 7;
            play.fadeTimer = 0;
            if (board && board->music[0]) {
                SOUND_StopMusic();
                SOUND_UnloadMusic(board->music);
            }
            SOUND_StopSounds(nullptr, true, 2);
            SOUND_StopSounds(nullptr, false, 2);
        }
        break;
    case 4:
        // One character per tick; an empty text reaches state 5 on the first tick. The count is
        // clamped to the length before waiting.
        if (++play.charactersShown >= storyboard_TextLength()) {
            play.charactersShown = storyboard_TextLength();
            play.state = 5;
        }
        break;
    case 6: {
        // Moving on waits 15 ticks for the text to fade, and during a fade transition also until
        // transition reaches 30. For example, with no fade the next line is entered on the 15th
        // tick, with a fade on the 30th.
        const bool fading = play.fadeToBlack || play.fadeToNext;
        if (fading && play.transition < 30)
            play.transition++;
        if (play.delay < 15)
            play.delay++;
        if (play.delay > 14 && (!fading || play.transition > 29))
            storyboard_EnterNextLine();
        break;
    }
    case 7:
        // After the 30 black ticks the panels are freed and the game goes to the stored target.
        if (++play.fadeTimer >= 30) {
            play.state = 0;
            TEXTURE_FreeTextures(TEXTURE_LOADING);
            char target[260];
            TEXT_Copy(target, play.target);
            storyboard_GoToTarget(target);
        }
        break;
    default:
        break;
    }
    // Ticks are resynced in every state that runs on its own timer or typing; state 5 waits for
    // input and is left out.
    if (state == 2 || state == 3 || state == 4 || state == 6 || state == 7)
        MAIN_ResyncTicks();
}

bool STORYBOARD_HandleInput(const InputEvent& event)
{
    // Only key presses count; releases and mouse events pass through unhandled.
    if (event.type != INPUTEVENT_PRESSED)
        return false;
    const bool next = event.code == 57 || event.code == 276;
    bool skip = event.code == 1 || event.code == 277;
    StoryboardPlayback& play = storyboard_play;
    // A next press while typing shows the whole text at once.
    if (next && play.state == 4) {
        play.state = 5;
        play.charactersShown = storyboard_TextLength();
        return true;
    }
    // A next press on the last plain line has nowhere to go, so it closes the storyboard as a skip
    // would.
    if (next && play.state == 5) {
        if (storyboard_NextPlainLine(play.line)) {
            play.state = 6;
            play.delay = 0;
            storyboard_LookAhead();
            return true;
        }
        skip = true;
    }
    // Skips are taken only in states 2, 4, 5 and 6; during the opening tick, the closing fade and
    // the black hold they are ignored and passed on.
    if (skip && (play.state == 2 || play.state == 4 || play.state == 5 || play.state == 6)) {
        storyboard_Skip();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- drawing

const StoryboardLine* storyboard_GetCurrentLine()
{
    return storyboard_CurrentLine();
}

const StoryboardLine* storyboard_GetNextPlainLine()
{
    return storyboard_NextPlainLine(storyboard_play.line);
}
