// The script compiler: one design that serves the five languages. Each
// language is a description (its message prefix, its command table and the
// points where it differs); every compile keeps its whole state in a context
// of its own, so that a map script can compile on the map loading thread
// while nothing else shares that state. The only state shared between
// compiles is read-only after start-up: the command tables, and the
// face-action type test of the map language.
//
// The language entries (AISCRIPTPARSE_ParseScript and the others) are in
// script_parse.h; this header serves them, the tests and the tools.
#pragma once

#include "compiler/script_record.h"

#include <cstdint>

struct ScriptLanguage {
    const char* prefix;     // of the step names in messages: "aiscriptparse_"
    const char* entryName;  // "AISCRIPTPARSE_ParseScript"
    int32_t (*getCommandIndex)(const char* name);
    const char* (*getCommandName)(int32_t index);
    int32_t (*getNumArguments)(int32_t index);
    uint32_t (*getReturnType)(int32_t index);
    bool hasSwitch;              // the game language has none
    bool hasInstantEvents;       // the weapon language has none
    bool missingFileNamesFolder; // "Couldn't open file "%s\%s"!" instead of "%s"
    bool isMap;                  // map bytecode, functions only, "restart", face actions
    bool (*isFaceActionType)(const char* name); // map language only; may be null
};

enum ScriptLanguageId {
    SCRIPT_LANGUAGE_AI,
    SCRIPT_LANGUAGE_FACEACTION,
    SCRIPT_LANGUAGE_GAME,
    SCRIPT_LANGUAGE_MAP,
    SCRIPT_LANGUAGE_WEAPON,
};

const ScriptLanguage& SCRIPTCOMPILER_GetLanguage(ScriptLanguageId id);

// Compiles the file named by the record's name from the record's folder.
// Returns the number of bytecode bytes written. Every compile error ends the
// program (ERROR_FatalError), so a return means a complete record.
uint32_t SCRIPTCOMPILER_CompileFile(const ScriptLanguage& language, ScriptRecord& record);
// The same for a source held in memory: text is NUL-terminated, allocated
// with malloc, and owned by the compiler from the call on. The record's name
// is the file name shown in messages.
uint32_t SCRIPTCOMPILER_CompileText(const ScriptLanguage& language, ScriptRecord& record, char* text);
