/*
 * Loads and holds the compiled AI, weapon, face-action and game scripts, one owned set per kind.
 * Each Construct compiles every file of its kind's folder into the set, and Destruct empties it.
 * FindScript returns a pointer into the set that stays valid until that Destruct. The game set
 * also checks at load that main.txt has a main state with an entry point, and keeps that record as
 * the current game script.
 */
#include "compiler/script_sets.h"

#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "core/text.h"
#include "core/timer.h"
#include "compiler/script_parse.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using ScriptSet = std::vector<std::unique_ptr<ScriptRecord>>;

static ScriptSet scriptsets_ai;
static ScriptSet scriptsets_weapon;
static ScriptSet scriptsets_faceAction;
static ScriptSet scriptsets_game;
static const ScriptRecord* scriptsets_currentGameScript = nullptr;

// Milliseconds of a monotonic clock: the stopwatch of the timing lines.
// Compiles every file of the folder except ".h" files into the set.
static void scriptsets_Load(ScriptSet& set, const char* folder, void (*parse)(ScriptRecord&), const char* parsing,
                            const char* kind)
{
    CONSOLE_Printf(0, "%s", parsing);
    uint32_t elapsed;
    TIMER_StartStopwatch(&elapsed);
    int count = 0;
    // Starts the directory search over, so this folder is listed from its first entry.
    FILE_ResetDirectorySearch();
    for (FileSearchResult file = FILE_GetNextFileInDirectory(folder); file.found;
         file = FILE_GetNextFileInDirectory(folder)) {
        // Only the entry's name is used; the record carries the name and folder for the compiler.
        file.data.Close();
        const char* extension = TEXT_Extension(file.entry->name);
        // Header files are skipped whatever the letter case; a file without an extension is
        // compiled.
        if (extension && TEXT_EqualNoCase(extension, ".h"))
            continue;
        auto record = std::make_unique<ScriptRecord>();
        TEXT_Copy(record->name, file.entry->name);
        TEXT_Copy(record->folder, folder);
        // A compile error ends the program, so every record pushed is complete.
        parse(*record);
        set.push_back(std::move(record));
        ++count;
    }
    TIMER_StopStopwatch(&elapsed);
    // elapsed is in milliseconds, so 2345 prints "2.345 seconds"; a count of 1 drops the plural s.
    printf("%d %s%s parsed in %d.%03d seconds\n", count, kind, count == 1 ? "" : "s", int(elapsed / 1000),
           int(elapsed % 1000));
    fflush(stdout);
}

// A linear, case-insensitive name search: the first match wins and a miss gives null.
static const ScriptRecord* scriptsets_Find(const ScriptSet& set, const char* name)
{
    for (const std::unique_ptr<ScriptRecord>& record : set)
        if (TEXT_EqualNoCase(record->name, name))
            return record.get();
    return nullptr;
}

void AISCRIPT_Construct()
{
    scriptsets_Load(scriptsets_ai, "aiscripts", AISCRIPTPARSE_ParseScript, "Parsing AI scripts.", "AI script");
}

void AISCRIPT_Destruct()
{
    scriptsets_ai.clear();
}

const ScriptRecord* AISCRIPT_FindScript(const char* name)
{
    return scriptsets_Find(scriptsets_ai, name);
}

void WEAPONSCRIPT_Construct()
{
    scriptsets_Load(scriptsets_weapon, "weaponscripts", WEAPONSCRIPTPARSE_ParseScript, "Parsing weapon scripts.",
                    "weapon script");
}

void WEAPONSCRIPT_Destruct()
{
    scriptsets_weapon.clear();
}

const ScriptRecord* WEAPONSCRIPT_FindScript(const char* name)
{
    return scriptsets_Find(scriptsets_weapon, name);
}

void FACEACTIONSCRIPT_Construct()
{
    scriptsets_Load(scriptsets_faceAction, "faceactionscripts", FACEACTIONSCRIPTPARSE_ParseScript,
                    "Parsing face action scripts.", "face action script");
}

void FACEACTIONSCRIPT_Destruct()
{
    scriptsets_faceAction.clear();
}

const ScriptRecord* FACEACTIONSCRIPT_FindScript(const char* name)
{
    return scriptsets_Find(scriptsets_faceAction, name);
}

void GAMESCRIPT_Construct()
{
    const char* step = "GAMESCRIPT_Construct";
    const char* mainName = "main.txt";
    scriptsets_Load(scriptsets_game, "gamescripts", GAMESCRIPTPARSE_ParseScript, "Parsing game scripts.", "game script");
    const ScriptRecord* script = scriptsets_Find(scriptsets_game, mainName);
    if (!script)
        ERROR_ThrowError("%s: Couldn't find script \"%s\"!", step, mainName);
    const ScriptStateDef* mainState = nullptr;
    for (const ScriptStateDef& state : script->states) {
        if (TEXT_EqualNoCase(state.name, "main")) {
            mainState = &state;
            break;
        }
    }
    if (!mainState)
        ERROR_ThrowError("%s: No main state found in script \"%s\"!", step, mainName);
    // Either an onenter or a mainloop body is enough for the main state.
    if (mainState->onenter == SCRIPT_CODE_ABSENT && mainState->mainloop == SCRIPT_CODE_ABSENT)
        ERROR_ThrowError("%s: No main loop found in script \"%s\"!", step, mainName);
    scriptsets_currentGameScript = script;
}

void GAMESCRIPT_Destruct()
{
    // Cleared before the set, so the pointer never outlives the record it points to.
    scriptsets_currentGameScript = nullptr;
    scriptsets_game.clear();
}

const ScriptRecord* GAMESCRIPT_GetCurrentScript()
{
    return scriptsets_currentGameScript;
}
