// Shared by the five script compiler fuzz targets: compiles the input as a
// source of one language and, when it compiles, checks that the bytecode
// decodes into whole instructions whose jumps, calls, commands and
// variables all point at something that exists.
#pragma once

#include "core/error.h"
#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_bytecode.h"
#include "compiler/script_compiler.h"
#include "compiler/script_parse.h"
#include "compiler/weapon_script_commands.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The test the map script parser is given at set-up: a type name counts as a face action type only
// when it equals "DoorFaceAction", case ignored.
inline bool FUZZ_IsFaceActionType(const char* name)
{
    return TEXT_EqualNoCase(name, "DoorFaceAction");
}

inline void FUZZ_SetUpScripts()
{
    // The static initializer runs only on the first call, so the five command tables and the
    // parser's face action test are set up once per process, not once per input.
    static const bool done = [] {
        AISCRIPTCOMMAND_Construct();
        FACEACTIONSCRIPTCOMMAND_Construct();
        GAMESCRIPTCOMMAND_Construct();
        MAPSCRIPTCOMMAND_Construct();
        WEAPONSCRIPTCOMMAND_Construct();
        MAPSCRIPTPARSE_SetFaceActionTypeTest(FUZZ_IsFaceActionType);
        return true;
    }();
    (void)done;
}

// Reads a little-endian unsigned value of the given width at the offset: bytes 0x34 0x12 with a
// width of 2 give 0x1234. It checks no bounds; the operand reader below does that first.
inline uint32_t fuzz_Read(const uint8_t* code, uint32_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(code[at + uint32_t(i)]) << (8 * i);
    return value;
}

// Decodes the whole buffer; traps on anything a runtime could trip over.
inline void FUZZ_CheckBytecode(const ScriptRecord& record, uint32_t written, bool map, int32_t commands)
{
    const uint8_t* code = record.code.get();
    // Map script headers are numbered apart from state-script ones; adding this shift carries a
    // map header into the state-script numbering, so one decoder serves both languages.
    const uint8_t shift = map ? MAPSCRIPT_HEADER_SHIFT : 0;
    // One flag per byte plus one, set where an instruction begins, so that a jump landing inside
    // an operand can be told from one landing on an instruction.
    std::vector<bool> starts(written + 1, false);
    // Jump targets are checked only after the whole pass, since a jump may point forward to code
    // not yet decoded.
    std::vector<uint32_t> targets;
    for (uint32_t at = 0; at < written;) {
        starts[at] = true;
        const uint8_t header = code[at++];
        auto operand = [&](int bytes) {
            // Traps when the operand would run past the written bytes; otherwise reads it and
            // moves past it.
            if (at + uint32_t(bytes) > written)
                __builtin_trap();
            const uint32_t value = fuzz_Read(code, at, bytes);
            at += uint32_t(bytes);
            return value;
        };
        auto string = [&] {
            const uint32_t n = operand(1);
            // The length byte counts the terminator: n = 3 covers two characters and a zero. It
            // must be 1 to 127, fit in the written code, and its last byte must be zero.
            if (n < 1 || n > 127 || at + n > written || code[at + n - 1] != 0)
                __builtin_trap();
            at += n;
        };
        if (header > (map ? int(MAPSCRIPT_OP_LAST) : int(SCRIPT_OP_LAST)))
            __builtin_trap();
        if (header == SCRIPT_OP_COMMAND) {
            // A two-byte command index, so as an int32_t it is never negative; only the upper
            // bound against the language's command count needs checking.
            if (int32_t(operand(2)) >= commands)
                __builtin_trap();
        } else if (header == SCRIPT_OP_CALL) {
            const uint32_t index = operand(4);
            // The four-byte function index must name an existing function whose entry point lies
            // inside the written code.
            if (index >= record.functions.size() || record.functions[index].code >= written)
                __builtin_trap();
        } else if (map && header == MAPSCRIPT_OP_FACE_ACTION) {
            string();
        } else if (header < (map ? int(MAPSCRIPT_OP_LOGICAL_OR) : int(SCRIPT_OP_PUSH_BOOL))) {
            // closing headers and operators have no operand
        } else {
            const uint8_t op = uint8_t(header + shift); // in the state-script numbering
            if (op <= SCRIPT_OP_REMAINDER || op == SCRIPT_OP_POP) {
            } else if (op == SCRIPT_OP_PUSH_BOOL) {
                operand(1);
            } else if (op == SCRIPT_OP_PUSH_STRING) {
                string();
            } else if (op == SCRIPT_OP_JUMP_IF_FALSE || op == SCRIPT_OP_JUMP) {
                targets.push_back(operand(4));
            } else if (op == SCRIPT_OP_SWITCH) {
                // A count, then that many pairs of case value and jump target; only the targets
                // are kept for checking. A huge count traps as soon as an operand runs past the
                // end.
                const uint32_t count = operand(4);
                for (uint32_t i = 0; i < count; ++i) {
                    operand(4);
                    targets.push_back(operand(4));
                }
            } else if (op == SCRIPT_OP_PUSH_VARIABLE || (op >= SCRIPT_OP_ASSIGN_VARIABLE && op < SCRIPT_OP_ASSIGN_LOCAL)) {
                // Variable instructions must name one of the record's variables.
                if (operand(4) >= record.variables.size())
                    __builtin_trap();
            } else {
                operand(4); // a local or an int
            }
        }
    }
    // Every jump and switch target must lie below the written length and fall on an instruction
    // start.
    for (uint32_t target : targets)
        if (target >= written || !starts[target])
            __builtin_trap();
    if (written >= SCRIPT_CODE_CAPACITY)
        __builtin_trap();
}

inline int FUZZ_CompileScript(ScriptLanguageId language, const uint8_t* data, size_t size, int32_t commands)
{
    FUZZ_InstallFatalHandler();
    FUZZ_SetUpScripts();
    // The compiler takes a zero-terminated text, so the input is copied with a terminator added.
    char* text = static_cast<char*>(malloc(size + 1));
    memcpy(text, data, size);
    text[size] = 0;
    ScriptRecord record;
    TEXT_Copy(record.name, "fuzz.txt");
    TEXT_Copy(record.folder, "fuzz");
    try {
        const uint32_t written = SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(language), record, text);
        // Only a FuzzFatal is caught; a refused source ends the input without checks, and anything
        // else thrown leaves the target.
        FUZZ_CheckBytecode(record, written, language == SCRIPT_LANGUAGE_MAP, commands);
    } catch (const FuzzFatal&) {
    }
    return 0;
}
