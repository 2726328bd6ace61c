/*
 * Keeps one compiled map script, the shared state its code runs on and a list of running records,
 * and runs those records as cooperative threads. MAPSCRIPT_InstallMapScript, reached through
 * MAPSCRIPT_LoadMapScript or MAPSCRIPT_UnloadMapScript, clears the list and sizes the variables
 * and per-function locals, so it must come before any function is started.
 * MAPSCRIPT_ExecuteFunction and MAPSCRIPT_ExecuteOpenFunctions then create records, list them and
 * give each a first slice at once. MAPSCRIPT_Tick gives every listed record one slice through
 * mapscript_Run, a threaded interpreter that dispatches on a per-byte step table built once per
 * script by mapscript_Prepare, which fuses common runs of headers. All records share one value
 * stack, the global variables and one locals list per function, and MAPSCRIPT_SaveState and
 * MAPSCRIPT_LoadState write and read the running list in one fixed field order.
 */
#include "script/runtime/map_script.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "frontend/hud/hud.h"
#include "script/compiler/map_script_commands.h"
#include "script/compiler/script_bytecode.h"
#include "script/compiler/script_parse.h"
#include "script/runtime/face_action_object.h"
#include "script/runtime/face_action_script.h"
#include "script/runtime/script_access.h"
#include "script/runtime/script_dispatch.h"
#include "script/runtime/script_interpreter.h"
#include "script/runtime/script_state.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/stream.h"

#include <algorithm>
#include <cstring>

// The slices a pass may give records appended during it before the pass
// counts as looping.
constexpr uint32_t MAPSCRIPT_MAX_APPENDED_SLICES = 4096;

using MapScriptHandle = std::shared_ptr<MapScriptThread>;

// The installed script, null when none is installed. It is replaced only through
// MAPSCRIPT_InstallMapScript, which empties the running list first so no record outlives the code
// it points into.
static std::unique_ptr<ScriptRecord> mapscript_script;
// Shared by every record: the value stack, the global variables and, indexed by function number,
// one locals list per function. Two records in the same function therefore see the same locals.
static ScriptState mapscript_state;
// Records are held by handle: a slice keeps its record alive and in place
// whatever commands do to the list.
static std::vector<MapScriptHandle> mapscript_running;
// Raised by one at the start of each Tick, and mapscript_Append stamps a record with the value
// current when it is listed. A record listed during pass 7 carries 7, so its slices in that same
// pass count toward MAPSCRIPT_MAX_APPENDED_SLICES; one listed between ticks carries the previous
// pass and does not.
static uint32_t mapscript_pass;

// Names the record's current function for error messages. The name is empty when the index is -1
// (the bottom of a return stack) or lies past the function list.
static const char* mapscript_FunctionName(const ScriptRecord& script, const MapScriptThread& thread)
{
    return thread.function >= 0 && size_t(thread.function) < script.functions.size()
               ? script.functions[size_t(thread.function)].name
               : "";
}

// Throws with the name of the function the record is in. Tick passes its own name as the reporting
// function, while the interpreter uses the default.
[[noreturn]] static void mapscript_Looping(const ScriptRecord& script, const MapScriptThread& thread,
                                           const char* function = "mapscript_TickScript")
{
    ERROR_ThrowError("%s: Map script in infinite loop in function \"%s\"!", function,
                     mapscript_FunctionName(script, thread));
}

[[noreturn]] static void mapscript_DivisionByZero(const ScriptRecord& script, const MapScriptThread& thread)
{
    ERROR_ThrowError("%s: Division by zero in map script function \"%s\"!", "mapscript_TickScript",
                     mapscript_FunctionName(script, thread));
}

// ---------------------------------------------------------------------------
// The running list

// Deleted objects stop being anybody's activator.
static void mapscript_ObjectDeleted(CObject* object)
{
    // Each listed record that points at the deleted object loses it, so a face action the record
    // starts later gets a null activator instead.
    for (const MapScriptHandle& thread : mapscript_running)
        if (thread->activator == object)
            thread->activator = nullptr;
}

// Listening from the start, before any thread can load a map.
static const bool mapscript_listening = (OBJECT_AddDeletionListener(mapscript_ObjectDeleted), true);

// Marks the record listed and stamps it with the current pass before appending it at the end. The
// listed flag is what lets the interpreter tell, after each command, whether the record still has
// its place.
static void mapscript_Append(const MapScriptHandle& thread)
{
    (void)mapscript_listening;
    thread->listed = true;
    thread->pass = mapscript_pass;
    mapscript_running.push_back(thread);
}

// Clears the listed flag and erases the first handle pointing at the record. The caller's own
// handle keeps the record alive, so the slice that called this can still write to it afterwards.
static void mapscript_Remove(MapScriptThread& thread)
{
    thread.listed = false;
    const auto found = std::find_if(mapscript_running.begin(), mapscript_running.end(),
                                    [&](const MapScriptHandle& listed) { return listed.get() == &thread; });
    if (found != mapscript_running.end())
        mapscript_running.erase(found);
}

// Unlists each record before emptying the list. A slice whose command cleared the list then sees
// listed as false and stops at once instead of running on.
void MAPSCRIPT_ClearRunningFunctions()
{
    for (const MapScriptHandle& thread : mapscript_running)
        thread->listed = false;
    mapscript_running.clear();
}

uint32_t MAPSCRIPT_GetNumRunningFunctions()
{
    return uint32_t(mapscript_running.size());
}

// Gives null for an index at or past the list's size.
const MapScriptThread* MAPSCRIPT_GetRunningFunction(uint32_t index)
{
    return index < mapscript_running.size() ? mapscript_running[index].get() : nullptr;
}

// ---------------------------------------------------------------------------
// The map's script and state

void MAPSCRIPT_InstallMapScript(std::unique_ptr<ScriptRecord> script)
{
    // Emptying the list first means no record runs on with a program counter into code that is
    // about to be replaced.
    MAPSCRIPT_ClearRunningFunctions();
    mapscript_script = std::move(script);
    ScriptState& state = mapscript_state;
    SCRIPTSTATE_Reset(state);
    state.frames.clear();
    // With no script the state stays reset; ExecuteFunction then throws for any name, and
    // ExecuteOpenFunctions does nothing.
    if (!mapscript_script)
        return;
    // Builds one locals list per function, in function order, with each local starting at -1. Call
    // headers, new records and saved-game reading all index functionLocals by function number and
    // check it against this size.
    for (const ScriptFunctionDef& function : mapscript_script->functions) {
        ScriptValueList& locals = state.functionLocals.emplace_back();
        for (size_t i = 0; i < function.locals.size(); ++i)
            locals.PushInt(-1);
    }
    // Every global variable also starts at -1.
    for (size_t i = 0; i < mapscript_script->variables.size(); ++i)
        state.variables.PushInt(-1);
}

void MAPSCRIPT_LoadMapScript(char* text, const char* mapName)
{
    // The record takes the map name (empty for a null one) and its include folder before parsing.
    // The parsed record is then installed in place of any earlier script.
    auto script = std::make_unique<ScriptRecord>();
    TEXT_Copy(script->name, mapName ? mapName : "");
    TEXT_Copy(script->folder, "mapscriptincludes");
    MAPSCRIPTPARSE_ParseScript(*script, text);
    MAPSCRIPT_InstallMapScript(std::move(script));
}

void MAPSCRIPT_UnloadMapScript()
{
    MAPSCRIPT_InstallMapScript(nullptr);
}

const ScriptRecord* MAP_GetMapScriptBuffer()
{
    return mapscript_script.get();
}

ScriptState* MAP_GetMapScriptState()
{
    return &mapscript_state;
}

// ---------------------------------------------------------------------------
// Face actions started by map scripts

void mapscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* destination, uint32_t& pc)
{
    SCRIPTINTERPRETER_ReadString(script, destination, pc, "mapscript_ReadStringFromBuffer", "mapscript_TickScript");
}

// The five values on top of the stack (the tag first) start a face action
// of the type; they are popped in every case.
static void mapscript_TriggerFaceAction(const char* typeName, MapScriptThread& thread, ScriptState& state)
{
    // FindType's result goes straight to IsKindOf, so a name that does not resolve to a face
    // action kind throws before the stack is touched.
    ObjectType* type = OBJECTTYPE_FindType(typeName);
    if (!OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT)))
        ERROR_ThrowError("%s: Unknown face action \"%s\"!", "mapscript_TriggerFaceAction", typeName);
    ScriptValueList& stack = state.stack;
    // One text buffer per argument, each one byte longer than a script string to hold the
    // terminator.
    char texts[FACEACTION_NUM_ARGUMENTS][SCRIPTVALUE_STRING_MAX + 1];
    for (uint32_t k = 0; k < FACEACTION_NUM_ARGUMENTS; ++k) {
        // Index Size()-N+k walks the top N values from the deepest up, so texts[0] is the value
        // pushed first: the tag. Non-strings become decimal text; for example, an int 12 becomes
        // "12".
        const ScriptValue& value = stack[stack.Size() - FACEACTION_NUM_ARGUMENTS + k];
        if (value.type == SCRIPT_TYPE_STRING)
            SCRIPTVALUE_GetString(value, texts[k]);
        else
            TEXT_Format(texts[k], sizeof(texts[k]), "%d", SCRIPTVALUE_GetWord(value));
    }
    // Popping before the object exists means every early return below leaves the stack already
    // cleared of the arguments.
    stack.Pop(FACEACTION_NUM_ARGUMENTS);

    CObject* created = OBJECT_CreateObject(type);
    CFaceActionObject* action = FACEACTION_Get(created);
    // If the created object has no face action part, it is removed again and nothing starts.
    if (!action) {
        if (created)
            OBJECT_RemoveObject(created);
        return;
    }
    TEXT_Copy(action->arguments[0], texts[0]);
    const int32_t tag = SCRIPTVALUE_TextToInt(texts[0]);
    // Types without FACEACTION_NOTAGARG need a tag from 1 to 65535 that no face action holds yet.
    // For example, the text "0" or "70000" discards the new object.
    if (!(FACEACTION_GetDefaultFlags(created->type) & FACEACTION_NOTAGARG)) {
        if (tag <= 0 || tag > 0xFFFF) {
            OBJECT_RemoveObject(created);
            return;
        }
        // When the tag already has an owner, the new object is always dropped. Only an owner of
        // the same type that is marked repeatable is sent a reactivate event.
        if (CFaceActionObject* owner = FACEACTION_FindFirstOnTag(tag)) {
            OBJECT_RemoveObject(created);
            if (owner->type == created->type && (owner->actionFlags & FACEACTION_REPEATABLE))
                FACEACTIONSCRIPT_SendEvent(owner->script, owner->state, owner, "reactivate");
            return;
        }
    }
    // Tagged faces are taken before the remaining arguments are copied. The record's activator,
    // null if that object was deleted, becomes the action's activator.
    action->AddTaggedFaces(tag);
    for (int k = 1; k < FACEACTION_NUM_ARGUMENTS; ++k)
        TEXT_Copy(action->arguments[k], texts[k]);
    action->activator = thread.activator;
}

// ---------------------------------------------------------------------------
// The interpreter

// MAPSCRIPTCOMMAND_RunCommand, inline: map scripts call commands often.
static inline void mapscript_RunCommand(int32_t index, MapScriptThread& thread, ScriptState& state)
{
    // The table pointer and count are read once, on first use. The context handed to each command
    // carries an empty record rather than the map's, together with the shared state and its linked
    // object.
    static ScriptCommand* const rows = &MAPSCRIPTCOMMAND_GetCommand(0);
    static const int32_t count = MAPSCRIPTCOMMAND_GetNumCommands();
    static const ScriptRecord noScript;
    SCRIPTCOMMAND_Run(SCRIPT_LANGUAGE_MAP, "MAPSCRIPTCOMMAND_RunCommand", rows, count, index, "oh bloody hell",
                      {&noScript, &state, state.linkedObject}, &thread);
}

// The prepared form of a map script's code: per code byte the step that
// starts there, a single header (its own number) or a fused run of headers
// that does their work at once and counts them all. Kinds past the headers:
// fused operator runs carry the map operator's number less 4.
enum MapScriptStepKind : uint8_t {
    // Kinds 0 to 45 are the single headers themselves, and 46 marks both bytes no step starts at
    // and the end of the code. Each fused operator family takes 16 kinds, one per operator from
    // logical or to remainder, placed at base plus (operator - logical or). For example, push
    // local, push int, add, jump if false gives 80 + 11 = 91, with headers numbered as in
    // mapscript_Run's table.
    MAPSTEP_NO_HEADER = 46,
    MAPSTEP_LOCAL_OPERATOR = 64, // push local i; push int c; operator
    MAPSTEP_LOCAL_TEST = 80,     // push local i; push int c; operator; jump if false
    MAPSTEP_CONST_OPERATOR = 96, // push int c; operator
    MAPSTEP_TEST = 112,          // operator; jump if false
    MAPSTEP_CONST_LOCAL = 128,   // push int c; = += -= *= /= %= on local i
    MAPSTEP_STEP_JUMP = 134,     // ++ or -- on local i; jump
};

// True for the 16 binary operator headers, logical or through remainder: the ones whose runs have
// fused forms.
static bool mapscript_IsOperator(uint8_t header)
{
    return header >= MAPSCRIPT_OP_LOGICAL_OR && header <= MAPSCRIPT_OP_LOGICAL_OR + 15;
}

const ScriptPrepared& mapscript_Prepare(const ScriptRecord& script)
{
    // The table is built once per record and cached on it, so every later slice on the same script
    // reuses it.
    if (script.prepared)
        return *script.prepared;
    auto prepared = std::make_shared<ScriptPrepared>();
    const uint8_t* code = script.code.get();
    // A record without code is treated as size 0, which gives a table with a single no-header
    // entry.
    const uint32_t size = code ? script.size : 0;
    // The table has one entry more than the code, and the entry at the end offset is always no
    // header. A code pointer that runs to the end therefore dispatches to bad rather than reading
    // past the table.
    prepared->steps.assign(size_t(size) + 1, MAPSTEP_NO_HEADER);
    prepared->fused.assign(size_t(size) + 1, ScriptFusedStep{});
    auto word = [&](uint32_t at) { return BYTEORDER_ReadU32(code + at); };
    for (uint32_t p = 0; p < size; ++p) {
        uint8_t& kind = prepared->steps[p];
        ScriptFusedStep& f = prepared->fused[p];
        const uint8_t h = code[p];
        // Each byte is classed by its own value, operand bytes included. Only offsets the
        // interpreter actually reaches are ever looked up, so a class given to an operand byte
        // goes unused.
        kind = h <= MAPSCRIPT_OP_LAST ? h : uint8_t(MAPSTEP_NO_HEADER);
        // Patterns are tried in this order and the first match wins. Push local (5 bytes), push
        // int (5) and an operator (1) make 11 bytes; jump if false and its 4-byte target make 16.
        // The size checks keep every operand inside the code.
        if (h == MAPSCRIPT_OP_PUSH_LOCAL && size - p >= 11 && code[p + 5] == MAPSCRIPT_OP_PUSH_INT &&
            mapscript_IsOperator(code[p + 10])) {
            f.index = word(p + 1);
            f.constant = int32_t(word(p + 6));
            // The test form is taken only when the jump target lies inside the code. Otherwise the
            // shorter operator form is used, and the jump runs as a single header that rejects the
            // target itself.
            if (size - p >= 16 && code[p + 11] == MAPSCRIPT_OP_JUMP_IF_FALSE && word(p + 12) < size) {
                f.target = word(p + 12);
                kind = uint8_t(MAPSTEP_LOCAL_TEST + code[p + 10] - MAPSCRIPT_OP_LOGICAL_OR);
            } else {
                kind = uint8_t(MAPSTEP_LOCAL_OPERATOR + code[p + 10] - MAPSCRIPT_OP_LOGICAL_OR);
            }
        } else if (h == MAPSCRIPT_OP_PUSH_INT && size - p >= 6 && mapscript_IsOperator(code[p + 5])) {
            f.constant = int32_t(word(p + 1));
            kind = uint8_t(MAPSTEP_CONST_OPERATOR + code[p + 5] - MAPSCRIPT_OP_LOGICAL_OR);
        } else if (h == MAPSCRIPT_OP_PUSH_INT && size - p >= 10 && code[p + 5] >= MAPSCRIPT_OP_ASSIGN_LOCAL &&
                   code[p + 5] <= MAPSCRIPT_OP_ASSIGN_LOCAL + 5) {
            // Push int c, then one of the six assignments on local i: c sits at p+1 and i at p+6,
            // 10 bytes in all.
            f.constant = int32_t(word(p + 1));
            f.index = word(p + 6);
            kind = uint8_t(MAPSTEP_CONST_LOCAL + code[p + 5] - MAPSCRIPT_OP_ASSIGN_LOCAL);
        } else if (mapscript_IsOperator(h) && size - p >= 6 && code[p + 1] == MAPSCRIPT_OP_JUMP_IF_FALSE &&
                   word(p + 2) < size) {
            f.target = word(p + 2);
            kind = uint8_t(MAPSTEP_TEST + h - MAPSCRIPT_OP_LOGICAL_OR);
        } else if ((h == MAPSCRIPT_OP_ASSIGN_LOCAL + 6 || h == MAPSCRIPT_OP_ASSIGN_LOCAL + 7) && size - p >= 10 &&
                   code[p + 5] == MAPSCRIPT_OP_JUMP && word(p + 6) < size) {
            // ++ or -- on a local (assign-local headers 6 and 7 past the first), followed by a
            // jump. The step adds +1 or -1 and goes straight to the target.
            f.index = word(p + 1);
            f.constant = h == MAPSCRIPT_OP_ASSIGN_LOCAL + 6 ? 1 : -1;
            f.target = word(p + 6);
            kind = MAPSTEP_STEP_JUMP;
        }
    }
    // The prepared table is held by shared pointer on the record, so the returned reference lives
    // as long as the record keeps it.
    script.prepared = prepared;
    return *script.prepared;
}

// Whether map operator h converts its operands (logical or and equal).
template <int H> constexpr bool mapscript_Converts()
{
    // These two headers read their operands through SCRIPTVALUE_GetInt, in both single and fused
    // form; every other operator reads SCRIPTVALUE_GetWord.
    return H == MAPSCRIPT_OP_LOGICAL_OR || H == MAPSCRIPT_OP_LOGICAL_OR + 5;
}

// One slice from the record's program counter: until a command leaves the
// record waiting, or its function returns.
static bool mapscript_Run(const MapScriptHandle& handle, const ScriptRecord& script, ScriptState& state)
{
    // Returns true when the record's outermost function returned or the record lost its place in
    // the list, and false when it stops to wait. Errors throw after the record's counter and stack
    // size are stored.
    MapScriptThread& thread = *handle;
    // Indexed by the raw header byte. Only the single path uses it, after a fused step declines.
    static const void* const dispatch[] = {
        &&op_command, &&op_faceAction, &&op_call, &&op_return, &&op_logicalOr, &&op_logicalAnd, &&op_bitOr,
        &&op_bitXor, &&op_bitAnd, &&op_equal, &&op_notEqual, &&op_less, &&op_greater, &&op_lessEqual,
        &&op_greaterEqual, &&op_add, &&op_subtract, &&op_multiply, &&op_divide, &&op_remainder, &&op_pushBool,
        &&op_pushInt, &&op_pushFloat, &&op_pushString, &&op_pushVariable, &&op_pushLocal, &&op_pop,
        &&op_jumpIfFalse, &&op_jump, &&op_switch, &&op_variable, &&op_variable, &&op_variable, &&op_variable,
        &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_local, &&op_local, &&op_local, &&op_local,
        &&op_local, &&op_local, &&op_local, &&op_local,
        // 46 to 255
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
    };
    static_assert(sizeof(dispatch) / sizeof(dispatch[0]) == 256);
#define MAPSCRIPT_FUSED_LABELS(kind)                                                                                   \
    &&kind##_4, &&kind##_5, &&kind##_6, &&kind##_7, &&kind##_8, &&kind##_9, &&kind##_10, &&kind##_11, &&kind##_12,   \
        &&kind##_13, &&kind##_14, &&kind##_15, &&kind##_16, &&kind##_17, &&kind##_18, &&kind##_19
    // Indexed by the prepared kind of the byte at the code pointer: the same 46 single handlers,
    // 18 bad entries for kinds 46 to 63, then the fused families in enum order.
    static const void* const steps[] = {
        &&op_command, &&op_faceAction, &&op_call, &&op_return, &&op_logicalOr, &&op_logicalAnd, &&op_bitOr,
        &&op_bitXor, &&op_bitAnd, &&op_equal, &&op_notEqual, &&op_less, &&op_greater, &&op_lessEqual,
        &&op_greaterEqual, &&op_add, &&op_subtract, &&op_multiply, &&op_divide, &&op_remainder, &&op_pushBool,
        &&op_pushInt, &&op_pushFloat, &&op_pushString, &&op_pushVariable, &&op_pushLocal, &&op_pop,
        &&op_jumpIfFalse, &&op_jump, &&op_switch, &&op_variable, &&op_variable, &&op_variable, &&op_variable,
        &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_local, &&op_local, &&op_local, &&op_local,
        &&op_local, &&op_local, &&op_local, &&op_local,
        // 46 to 63
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad,
        MAPSCRIPT_FUSED_LABELS(fuse_localop), MAPSCRIPT_FUSED_LABELS(fuse_localtest),
        MAPSCRIPT_FUSED_LABELS(fuse_constop), MAPSCRIPT_FUSED_LABELS(fuse_test), &&fuse_constlocal_0,
        &&fuse_constlocal_1, &&fuse_constlocal_2, &&fuse_constlocal_3, &&fuse_constlocal_4, &&fuse_constlocal_5,
        &&fuse_stepjump};
#undef MAPSCRIPT_FUSED_LABELS
    // Its size must reach MAPSTEP_STEP_JUMP, the highest kind Prepare can store.
    static_assert(sizeof(steps) / sizeof(steps[0]) == MAPSTEP_STEP_JUMP + 1);

    const uint8_t* const code = script.code.get();
    const uint32_t size = code ? script.size : 0;
    const uint8_t* const end = code + size;
    // A counter at or past the end is clamped to the end and then rejected below.
    const uint8_t* ip = code + (thread.programCounter < size ? thread.programCounter : size);
    const ScriptPrepared& prepared = mapscript_Prepare(script);
    const uint8_t* const kinds = prepared.steps.data();
    const ScriptFusedStep* const fused = prepared.fused.data();
    // Counts the headers run in this slice, with fused steps counted in full. MAPSCRIPT_ENTER
    // compares before adding, so with a limit of 1000 the 1001st header goes to looping. Fused
    // steps that would pass the limit fall back to single headers, which keeps that count exact.
    uint32_t executed = 0;
    ScriptValueList& stack = state.stack;
    // bottom, top and limit point into the stack's storage. Values are pushed by writing at top,
    // and the list's own size lags behind until store writes the depth back.
    ScriptValue* bottom;
    ScriptValue* top; // one past the top value
    ScriptValue* limit;
    ScriptValue* variables;
    uint32_t variableCount;
    ScriptValue* locals = nullptr;
    uint32_t localCount = 0;
    int32_t a, b;
    ScriptValue* slot;

    // Writes the cached depth and code offset back into the list and the record. This happens
    // before anything outside the loop may look at them: commands, face actions, string reading
    // and the error exits.
    auto store = [&]() {
        stack.SetSize(uint32_t(top - bottom));
        thread.programCounter = uint32_t(ip - code);
    };
    // Re-reads the cached pointers after anything that could move the stack's or the variables'
    // storage. Limit is the smaller of capacity and SCRIPTSTATE_MAX_STACK, so writes below it need
    // no growth.
    auto reload = [&]() {
        bottom = stack.Data();
        top = bottom + stack.Size();
        limit = bottom + (stack.Capacity() < SCRIPTSTATE_MAX_STACK ? stack.Capacity() : SCRIPTSTATE_MAX_STACK);
        variables = state.variables.Data();
        variableCount = state.variables.Size();
    };
    // The locals of the running function.
    auto scope = [&]() {
        // A function index of -1, or one past the lists, leaves no locals, so every local header
        // then fails its bounds check.
        if (thread.function >= 0 && size_t(thread.function) < state.functionLocals.size()) {
            ScriptValueList& list = state.functionLocals[size_t(thread.function)];
            locals = list.Data();
            localCount = list.Size();
        } else {
            locals = nullptr;
            localCount = 0;
        }
    };

// The code pointer never passes the end, whose step is no header.
#define MAPSCRIPT_NEXT() goto* steps[kinds[ip - code]]
// The start of every single header: it counts, and the code moves past it.
#define MAPSCRIPT_ENTER()                                                                                              \
    do {                                                                                                               \
        if (executed++ == SCRIPTINTERPRETER_MAX_HEADERS) [[unlikely]]                                                  \
            goto looping;                                                                                              \
        ++ip;                                                                                                          \
    } while (0)
// Reads a 4-byte operand only when 4 bytes remain, so a header cut off at the end of the code goes
// to bad.
#define MAPSCRIPT_OPERAND(into)                                                                                        \
    do {                                                                                                               \
        if (end - ip < 4) [[unlikely]]                                                                                 \
            goto bad;                                                                                                  \
        into = BYTEORDER_ReadU32(ip);                                                                                  \
        ip += 4;                                                                                                       \
    } while (0)
// Targets must lie inside the code. A target equal to the size is rejected too, which keeps the
// code pointer off the end entry.
#define MAPSCRIPT_GOTO(offset)                                                                                         \
    do {                                                                                                               \
        const uint32_t offset_ = (offset);                                                                             \
        if (offset_ >= size) [[unlikely]]                                                                              \
            goto bad;                                                                                                  \
        ip = code + offset_;                                                                                           \
    } while (0)
// Requires at least n values between bottom and top; too few means malformed code, not a bad
// runtime value.
#define MAPSCRIPT_NEED(n)                                                                                              \
    do {                                                                                                               \
        if (uint32_t(top - bottom) < uint32_t(n)) [[unlikely]]                                                         \
            goto bad;                                                                                                  \
    } while (0)
// Grows the stack only when top reaches limit, and a depth already at SCRIPTSTATE_MAX_STACK counts
// as looping. Otherwise the list's size is first set to the pushed depth, so Reserve carries every
// live value when it moves the storage, and then the pointers are reloaded.
#define MAPSCRIPT_ROOM()                                                                                               \
    do {                                                                                                               \
        if (top >= limit) [[unlikely]] {                                                                               \
            const uint32_t depth_ = uint32_t(top - bottom);                                                            \
            if (depth_ >= SCRIPTSTATE_MAX_STACK)                                                                       \
                goto looping;                                                                                          \
            stack.SetSize(depth_);                                                                                     \
            stack.Reserve(depth_ + 1);                                                                                 \
            reload();                                                                                                  \
        }                                                                                                              \
    } while (0)
// Pops the right operand and writes the result over the left one in place, with a = top[-2] and b
// = top[-1]. For 7 and 2 pushed in that order, subtract gives 5.
#define MAPSCRIPT_BINARY(converts, expression)                                                                         \
    do {                                                                                                               \
        MAPSCRIPT_NEED(2);                                                                                             \
        a = (converts) ? SCRIPTVALUE_GetInt(top[-2]) : SCRIPTVALUE_GetWord(top[-2]);                                   \
        b = (converts) ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);                                   \
        SCRIPTVALUE_SetWord(top[-2], (expression));                                                                    \
        --top;                                                                                                         \
        MAPSCRIPT_NEXT();                                                                                              \
    } while (0)
// A command, or a face action started, may have ended the record's place
// in the list (the list cleared) or grown the stack.
#define MAPSCRIPT_AFTER_CALL()                                                                                         \
    do {                                                                                                               \
        if (!thread.listed)                                                                                            \
            return true;                                                                                               \
        reload();                                                                                                      \
        scope();                                                                                                       \
    } while (0)

    reload();
    scope();
    // A counter at or past the end is malformed, and that includes any counter on a script with no
    // code.
    if (thread.programCounter >= size)
        goto bad;
    MAPSCRIPT_NEXT();

op_command: {
    MAPSCRIPT_ENTER();
    if (end - ip < 2) [[unlikely]]
        goto bad;
    // The command index is two bytes read as a signed 16-bit value; for example, 0xFFFF becomes
    // -1.
    const int32_t index = int16_t(BYTEORDER_ReadU16(ip));
    ip += 2;
    // Stored with the counter already past the operand, so a record that waits resumes at the
    // header after the command.
    store();
    mapscript_RunCommand(index, thread, state);
    MAPSCRIPT_AFTER_CALL();
    // A delay set by the command costs this tick too. A delay of 3 is cut to 2 here, TickScript
    // takes the next two ticks down to 0, and the record runs again on the third tick after.
    if (thread.delay) {
        --thread.delay;
        return false;
    }
    // A wait tag still held by a face action stops the slice here. TickScript clears the tag once
    // it is free; a free tag here simply lets the slice continue without clearing it.
    if (thread.waitTag && FACEACTION_HoldsTag(thread.waitTag))
        return false;
    MAPSCRIPT_NEXT();
}
op_faceAction: {
    MAPSCRIPT_ENTER();
    uint8_t name[SCRIPTVALUE_STRING_MAX + 1];
    // Stored before the inline name is read, so if the read throws, the record's counter and stack
    // size match this point.
    store();
    uint32_t at = uint32_t(ip - code);
    mapscript_ReadStringFromBuffer(script, name, at);
    ip = code + at;
    // The face action consumes FACEACTION_NUM_ARGUMENTS values; too few means malformed code.
    MAPSCRIPT_NEED(FACEACTION_NUM_ARGUMENTS);
    // Stored again so TriggerFaceAction sees the full pushed stack through the list and pops from
    // it. The reload in AFTER_CALL then picks up the smaller depth.
    store();
    mapscript_TriggerFaceAction(reinterpret_cast<const char*>(name), thread, state);
    MAPSCRIPT_AFTER_CALL();
    MAPSCRIPT_NEXT();
}
op_call: {
    MAPSCRIPT_ENTER();
    // The return address is the offset of the call's operand; return resumes at that offset plus
    // 4, just past the operand.
    const uint32_t at = uint32_t(ip - code);
    uint32_t index;
    MAPSCRIPT_OPERAND(index);
    // The index must be valid in both the function list and the locals lists. The function also
    // needs a local per parameter and code inside the script.
    if (index >= script.functions.size() || index >= state.functionLocals.size()) [[unlikely]]
        goto bad;
    const ScriptFunctionDef& function = script.functions[index];
    ScriptValueList& arguments = state.functionLocals[index];
    const uint32_t n = uint32_t(function.parameters.size());
    if (n > arguments.Size() || function.code >= size) [[unlikely]]
        goto bad;
    MAPSCRIPT_NEED(n);
    // A call chain already holding SCRIPTSTATE_MAX_FRAMES return entries counts as looping, which
    // stops unbounded recursion.
    if (thread.returnAddresses.size() >= SCRIPTSTATE_MAX_FRAMES) [[unlikely]]
        goto looping;
    thread.returnAddresses.push_back(at);
    thread.returnFunctions.push_back(thread.function);
    thread.function = int32_t(index);
    ip = code + function.code;
    // Arguments are popped top-first into the parameters from the last one down. For push 7, push
    // 9, call f(a, b), local 1 gets 9 and local 0 gets 7. Locals belong to the function rather
    // than the call, so calling a function that is already active overwrites its values.
    for (uint32_t k = n; k-- > 0;)
        SCRIPTVALUE_Copy(arguments[k], *--top);
    // Scope switches to the callee's locals only after the copy, because the copy already wrote to
    // the callee's list directly.
    scope();
    MAPSCRIPT_NEXT();
}
op_return: {
    MAPSCRIPT_ENTER();
    // An empty pair of return stacks, or a pair of unequal length, is malformed, since each call
    // pushes one entry onto both.
    if (thread.returnAddresses.empty() || thread.returnFunctions.size() != thread.returnAddresses.size())
        [[unlikely]] goto bad;
    const uint32_t back = thread.returnAddresses.back();
    thread.returnAddresses.pop_back();
    thread.function = thread.returnFunctions.back();
    thread.returnFunctions.pop_back();
    // Popping the bottom entry, the (0, -1) pair that mapscript_NewRecord starts every record
    // with, means the record's own function returned. The record is stored and unlisted, and the
    // slice ends with true.
    if (thread.returnAddresses.empty()) {
        store();
        mapscript_Remove(thread);
        return true;
    }
    // Back in the caller, with its function restored, at the header after the call's operand.
    MAPSCRIPT_GOTO(back + 4);
    scope();
    MAPSCRIPT_NEXT();
}
op_logicalOr:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_NEED(2);
    // Logical or's result always carries the int type; the type is set before the operands are
    // read.
    top[-2].type = SCRIPT_TYPE_INT;
    MAPSCRIPT_BINARY(true, int32_t(a != 0 || b != 0));
op_logicalAnd:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a != 0 && b != 0));
op_bitOr:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, a | b);
op_bitXor:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, a ^ b);
op_bitAnd:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, a & b);
op_equal:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(true, int32_t(a == b));
op_notEqual:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a != b));
op_less:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a < b));
op_greater:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a > b));
op_lessEqual:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a <= b));
op_greaterEqual:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(a >= b));
op_add:
    MAPSCRIPT_ENTER();
    // Adding, subtracting and multiplying in unsigned arithmetic wraps instead of overflowing:
    // 2147483647 + 1 gives -2147483648.
    MAPSCRIPT_BINARY(false, int32_t(uint32_t(a) + uint32_t(b)));
op_subtract:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(uint32_t(a) - uint32_t(b)));
op_multiply:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_BINARY(false, int32_t(uint32_t(a) * uint32_t(b)));
op_divide:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_NEED(2);
    // The divisor is tested before the macro pops, so the error leaves both operands on the stack.
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    // A divisor of -1 negates through unsigned arithmetic, so -2147483648 / -1 yields -2147483648
    // instead of overflowing. Other quotients truncate toward zero; for example, -7 / 2 gives -3.
    MAPSCRIPT_BINARY(false, b == -1 ? int32_t(0u - uint32_t(a)) : a / b);
op_remainder:
    MAPSCRIPT_ENTER();
    MAPSCRIPT_NEED(2);
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    // Any remainder by -1 is 0, which also covers -2147483648 % -1. Otherwise the sign follows the
    // dividend; for example, -7 % 2 gives -1.
    MAPSCRIPT_BINARY(false, b == -1 ? 0 : a % b);
op_pushBool: {
    MAPSCRIPT_ENTER();
    if (ip >= end) [[unlikely]]
        goto bad;
    // The one-byte operand becomes 1 for any nonzero byte and 0 otherwise.
    const int32_t value = *ip++ != 0;
    MAPSCRIPT_ROOM();
    top->type = SCRIPT_TYPE_BOOL;
    SCRIPTVALUE_SetWord(*top++, value);
    MAPSCRIPT_NEXT();
}
op_pushInt: {
    MAPSCRIPT_ENTER();
    uint32_t value;
    MAPSCRIPT_OPERAND(value);
    MAPSCRIPT_ROOM();
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, int32_t(value));
    MAPSCRIPT_NEXT();
}
op_pushFloat: {
    MAPSCRIPT_ENTER();
    uint32_t value;
    MAPSCRIPT_OPERAND(value);
    // The operand is a signed integer converted to float, so the code can only hold whole values;
    // an operand of 3 pushes 3.0.
    const float f = float(int32_t(value));
    MAPSCRIPT_ROOM();
    top->type = SCRIPT_TYPE_FLOAT;
    memcpy((top++)->payload, &f, sizeof(f));
    MAPSCRIPT_NEXT();
}
op_pushString: {
    MAPSCRIPT_ENTER();
    ScriptValue value;
    value.type = SCRIPT_TYPE_STRING;
    // Stored before the inline string is read. The string goes into a local value first, and ROOM
    // runs after the read, so the code pointer already sits past the string when the stack grows.
    store();
    uint32_t at = uint32_t(ip - code);
    mapscript_ReadStringFromBuffer(script, value.payload, at);
    ip = code + at;
    MAPSCRIPT_ROOM();
    memcpy(top++, &value, sizeof(value));
    MAPSCRIPT_NEXT();
}
op_pushVariable: {
    MAPSCRIPT_ENTER();
    uint32_t index;
    MAPSCRIPT_OPERAND(index);
    if (index >= variableCount) [[unlikely]]
        goto bad;
    MAPSCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, variables[index]);
    MAPSCRIPT_NEXT();
}
op_pushLocal: {
    MAPSCRIPT_ENTER();
    uint32_t index;
    MAPSCRIPT_OPERAND(index);
    if (index >= localCount) [[unlikely]]
        goto bad;
    MAPSCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, locals[index]);
    MAPSCRIPT_NEXT();
}
op_pop:
    MAPSCRIPT_ENTER();
    // Pop on an empty stack does nothing rather than failing.
    if (top != bottom)
        --top;
    MAPSCRIPT_NEXT();
op_jumpIfFalse: {
    MAPSCRIPT_ENTER();
    MAPSCRIPT_NEED(1);
    uint32_t target;
    MAPSCRIPT_OPERAND(target);
    // The condition is popped whether or not the jump is taken.
    if ((--top)->payload[0] == 0)
        MAPSCRIPT_GOTO(target);
    MAPSCRIPT_NEXT();
}
op_jump: {
    MAPSCRIPT_ENTER();
    uint32_t target;
    MAPSCRIPT_OPERAND(target);
    MAPSCRIPT_GOTO(target);
    MAPSCRIPT_NEXT();
}
op_switch: {
    MAPSCRIPT_ENTER();
    MAPSCRIPT_NEED(1);
    uint32_t n;
    MAPSCRIPT_OPERAND(n);
    // The table holds n eight-byte pairs, each a case value followed by a target. The product is
    // taken in 64 bits so a huge n cannot wrap past the check.
    if (uint64_t(n) * 8 > uint64_t(end - ip)) [[unlikely]]
        goto bad;
    const int32_t value = SCRIPTVALUE_GetWord(top[-1]);
    const uint8_t* pair = ip;
    // The code pointer first skips the whole table, so without a match execution continues after
    // it, with the tested value still on the stack.
    ip += size_t(n) * 8;
    for (uint32_t i = 0; i < n; ++i, pair += 8) {
        if (int32_t(BYTEORDER_ReadU32(pair)) == value) {
            // A match pops the tested value and jumps. With pairs (1, 50) and (2, 80), a value of
            // 2 jumps to 80, while a value of 3 is left on the stack.
            --top;
            MAPSCRIPT_GOTO(BYTEORDER_ReadU32(pair + 4));
            break;
        }
    }
    MAPSCRIPT_NEXT();
}
op_variable:
op_local: {
    MAPSCRIPT_ENTER();
    // 30 to 37 on a variable, 38 to 45 on a local: = += -= *= /= %= ++ --.
    const uint8_t header = ip[-1];
    // Headers below the first assign-local header act on a global variable, the rest on the
    // running function's locals. The index is checked against whichever list it selects.
    const bool onVariable = header < MAPSCRIPT_OP_ASSIGN_LOCAL;
    const uint8_t operation = uint8_t(header - (onVariable ? MAPSCRIPT_OP_ASSIGN_VARIABLE : MAPSCRIPT_OP_ASSIGN_LOCAL));
    uint32_t index;
    MAPSCRIPT_OPERAND(index);
    if (index >= (onVariable ? variableCount : localCount)) [[unlikely]]
        goto bad;
    slot = onVariable ? &variables[index] : &locals[index];
    a = SCRIPTVALUE_GetWord(*slot);
    // ++ and -- change the slot in place with wrapping and leave the stack alone; -- adds
    // 0xFFFFFFFF, which is the same as subtracting 1.
    if (operation >= 6) {
        SCRIPTVALUE_SetWord(*slot, int32_t(uint32_t(a) + (operation == 6 ? 1u : 0xFFFFFFFFu)));
        MAPSCRIPT_NEXT();
    }
    // Every other operation takes its right side from the top of the stack and pops it. For
    // example, -= on a local holding 10 with 3 on top leaves 7, and the stack holds one value
    // fewer.
    MAPSCRIPT_NEED(1);
    b = SCRIPTVALUE_GetWord(top[-1]);
    // Division and remainder by zero fail before the slot changes. By -1 they follow the same
    // rules as the binary operators.
    if ((operation == 4 || operation == 5) && b == 0) [[unlikely]]
        goto divisionByZero;
    switch (operation) {
    case 0: a = b; break;
    case 1: a = int32_t(uint32_t(a) + uint32_t(b)); break;
    case 2: a = int32_t(uint32_t(a) - uint32_t(b)); break;
    case 3: a = int32_t(uint32_t(a) * uint32_t(b)); break;
    case 4: a = b == -1 ? int32_t(0u - uint32_t(a)) : a / b; break;
    default: a = b == -1 ? 0 : a % b; break;
    }
    SCRIPTVALUE_SetWord(*slot, a);
    --top;
    MAPSCRIPT_NEXT();
}

    // The fused steps; one that would pass the header limit, find too few
    // values, a local outside the list or a divisor of 0 runs its first
    // header alone.
#define MAPSCRIPT_FUSED_OPERATOR(H)                                                                                    \
    fuse_localop_##H : {                                                                                               \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (executed + 3 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit || f.index >= localCount ||                   \
            ((H == 18 || H == 19) && f.constant == 0)) [[unlikely]]                                                    \
            goto single;                                                                                               \
        SCRIPTVALUE_Copy(*top, locals[f.index]);                                                                       \
        a = mapscript_Converts<H>() ? SCRIPTVALUE_GetInt(*top) : SCRIPTVALUE_GetWord(*top);                            \
        SCRIPTVALUE_SetWord(*top, scriptinterpreter_Operate<H + MAPSCRIPT_HEADER_SHIFT>(a, f.constant));               \
        if (H == MAPSCRIPT_OP_LOGICAL_OR)                                                                              \
            top->type = SCRIPT_TYPE_INT;                                                                               \
        ++top;                                                                                                         \
        executed += 3;                                                                                                 \
        ip += 11;                                                                                                      \
        MAPSCRIPT_NEXT();                                                                                              \
    }                                                                                                                  \
    fuse_localtest_##H : {                                                                                             \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (executed + 4 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit || f.index >= localCount ||                   \
            ((H == 18 || H == 19) && f.constant == 0)) [[unlikely]]                                                    \
            goto single;                                                                                               \
        a = mapscript_Converts<H>() ? SCRIPTVALUE_GetInt(locals[f.index]) : SCRIPTVALUE_GetWord(locals[f.index]);     \
        executed += 4;                                                                                                 \
        ip = (scriptinterpreter_Operate<H + MAPSCRIPT_HEADER_SHIFT>(a, f.constant) & 0xFF) ? ip + 16                  \
                                                                                            : code + f.target;         \
        MAPSCRIPT_NEXT();                                                                                              \
    }                                                                                                                  \
    fuse_constop_##H : {                                                                                               \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top == bottom || top >= limit ||                           \
            ((H == 18 || H == 19) && f.constant == 0)) [[unlikely]]                                                    \
            goto single;                                                                                               \
        a = mapscript_Converts<H>() ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);                      \
        SCRIPTVALUE_SetWord(top[-1], scriptinterpreter_Operate<H + MAPSCRIPT_HEADER_SHIFT>(a, f.constant));            \
        if (H == MAPSCRIPT_OP_LOGICAL_OR)                                                                              \
            top[-1].type = SCRIPT_TYPE_INT;                                                                            \
        executed += 2;                                                                                                 \
        ip += 6;                                                                                                       \
        MAPSCRIPT_NEXT();                                                                                              \
    }                                                                                                                  \
    fuse_test_##H : {                                                                                                  \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top - bottom < 2) [[unlikely]]                             \
            goto single;                                                                                               \
        a = mapscript_Converts<H>() ? SCRIPTVALUE_GetInt(top[-2]) : SCRIPTVALUE_GetWord(top[-2]);                      \
        b = mapscript_Converts<H>() ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);                      \
        if ((H == 18 || H == 19) && b == 0) [[unlikely]]                                                               \
            goto single;                                                                                               \
        top -= 2;                                                                                                      \
        executed += 2;                                                                                                 \
        ip = (scriptinterpreter_Operate<H + MAPSCRIPT_HEADER_SHIFT>(a, b) & 0xFF) ? ip + 6 : code + f.target;          \
        MAPSCRIPT_NEXT();                                                                                              \
    }
// Fused push int followed by an assignment on a local: the local changes directly, and the value
// never touches the stack. A full stack sends the step to the single path, whose push can grow the
// stack; /= and %= by a constant 0 go there too, so the single header raises the error.
#define MAPSCRIPT_FUSED_ASSIGN(OPERATION)                                                                              \
    fuse_constlocal_##OPERATION : {                                                                                    \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit || f.index >= localCount ||                   \
            (OPERATION >= 4 && f.constant == 0)) [[unlikely]]                                                          \
            goto single;                                                                                               \
        slot = &locals[f.index];                                                                                       \
        SCRIPTVALUE_SetWord(*slot, scriptinterpreter_Assign<OPERATION>(SCRIPTVALUE_GetWord(*slot), f.constant));       \
        executed += 2;                                                                                                 \
        ip += 10;                                                                                                      \
        MAPSCRIPT_NEXT();                                                                                              \
    }

    // Emits the four fused families for each operator header, from 4 (logical or) to 19
    // (remainder). The local test form never pushes, and the test form pops both operands; both
    // continue past their 16 or 6 bytes when the result's low byte is nonzero and jump to the
    // prepared target otherwise. A full stack, too few values or a zero divisor sends the step to
    // the single path.
    MAPSCRIPT_FUSED_OPERATOR(4)
    MAPSCRIPT_FUSED_OPERATOR(5)
    MAPSCRIPT_FUSED_OPERATOR(6)
    MAPSCRIPT_FUSED_OPERATOR(7)
    MAPSCRIPT_FUSED_OPERATOR(8)
    MAPSCRIPT_FUSED_OPERATOR(9)
    MAPSCRIPT_FUSED_OPERATOR(10)
    MAPSCRIPT_FUSED_OPERATOR(11)
    MAPSCRIPT_FUSED_OPERATOR(12)
    MAPSCRIPT_FUSED_OPERATOR(13)
    MAPSCRIPT_FUSED_OPERATOR(14)
    MAPSCRIPT_FUSED_OPERATOR(15)
    MAPSCRIPT_FUSED_OPERATOR(16)
    MAPSCRIPT_FUSED_OPERATOR(17)
    MAPSCRIPT_FUSED_OPERATOR(18)
    MAPSCRIPT_FUSED_OPERATOR(19)
    MAPSCRIPT_FUSED_ASSIGN(0)
    MAPSCRIPT_FUSED_ASSIGN(1)
    MAPSCRIPT_FUSED_ASSIGN(2)
    MAPSCRIPT_FUSED_ASSIGN(3)
    MAPSCRIPT_FUSED_ASSIGN(4)
    MAPSCRIPT_FUSED_ASSIGN(5)

fuse_stepjump: {
    // Fused ++ or -- on a local, then the jump: the constant is +1 or -1, added with wrapping, and
    // no stack value is used.
    const ScriptFusedStep& f = fused[ip - code];
    if (executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || f.index >= localCount) [[unlikely]]
        goto single;
    slot = &locals[f.index];
    SCRIPTVALUE_SetWord(*slot, int32_t(uint32_t(SCRIPTVALUE_GetWord(*slot)) + uint32_t(f.constant)));
    executed += 2;
    ip = code + f.target;
    MAPSCRIPT_NEXT();
}

// The code pointer has not moved, so the handler reached through the raw byte runs the first
// header with its own counting and checks. It then dispatches onward through the prepared table as
// usual.
single:
    // The first header of a fused step, alone.
    goto* dispatch[*ip];

// Each exit stores the code offset and stack depth where the slice stopped before it raises its
// error.
bad:
    store();
    SCRIPTINTERPRETER_ParsingError("mapscript_TickScript");
looping:
    store();
    mapscript_Looping(script, thread);
divisionByZero:
    store();
    mapscript_DivisionByZero(script, thread);

#undef MAPSCRIPT_NEXT
#undef MAPSCRIPT_ENTER
#undef MAPSCRIPT_FUSED_OPERATOR
#undef MAPSCRIPT_FUSED_ASSIGN
#undef MAPSCRIPT_OPERAND
#undef MAPSCRIPT_GOTO
#undef MAPSCRIPT_NEED
#undef MAPSCRIPT_ROOM
#undef MAPSCRIPT_BINARY
#undef MAPSCRIPT_AFTER_CALL
}

// Returns false while the record waits, either on a delay (which costs one tick at a time) or on a
// tag a face action still holds. Once that tag is free it is cleared and the record runs a slice,
// whose result is passed back as is.
bool mapscript_TickScript(const MapScriptHandle& thread, const ScriptRecord& script, ScriptState& state)
{
    if (thread->delay) {
        --thread->delay;
        return false;
    }
    if (thread->waitTag) {
        if (FACEACTION_HoldsTag(thread->waitTag))
            return false;
        thread->waitTag = 0;
    }
    return mapscript_Run(thread, script, state);
}

// ---------------------------------------------------------------------------
// Calls

// A record at the start of the function, its arguments moved from the
// stack into the function's locals.
static MapScriptHandle mapscript_NewRecord(const ScriptRecord& script, uint32_t index, CObject* activator)
{
    // Every record starts at its function's first header, inside that function.
    auto thread = std::make_shared<MapScriptThread>();
    const ScriptFunctionDef& function = script.functions[index];
    thread->programCounter = function.code;
    thread->function = int32_t(index);
    // The bottom return entry (address 0, function -1) is a sentinel. When the function's return
    // pops it, the record is done and removed.
    thread->returnAddresses.push_back(0);
    thread->returnFunctions.push_back(-1);
    thread->activator = activator;
    // Arguments come from the shared state's stack and locals, so this expects script to be the
    // installed record and index to be a valid function number in it.
    ScriptValueList& stack = mapscript_state.stack;
    ScriptValueList& locals = mapscript_state.functionLocals[index];
    // Parameters are filled from the last one down, popping one value each. An empty stack stops
    // the filling early and leaves the earlier locals as they were; a parameter with no matching
    // local still pops its value.
    for (size_t k = function.parameters.size(); k-- > 0;) {
        if (stack.Empty())
            break;
        if (k < locals.Size())
            SCRIPTVALUE_Copy(locals[uint32_t(k)], stack.Top());
        stack.Pop();
    }
    return thread;
}

void MAPSCRIPT_ExecuteFunction(const char* name, const char* arg1, const char* arg2, const char* arg3,
                               const char* arg4, CObject* activator)
{
    static const char* const function = "MAPSCRIPT_ExecuteFunction";
    const ScriptRecord* script = mapscript_script.get();
    int32_t index = -1;
    // The first function whose name matches, ignoring case, wins; a null name is compared as empty
    // text.
    for (size_t i = 0; script && i < script->functions.size() && index < 0; ++i)
        if (TEXT_EqualNoCase(script->functions[i].name, name ? name : ""))
            index = int32_t(i);
    // No match throws, and so does the case where no script is installed.
    if (index < 0)
        ERROR_ThrowError("%s: Invalid map script name, \"%s\"!", function, name ? name : "");
    const ScriptFunctionDef& called = script->functions[size_t(index)];
    const char* const texts[4] = {arg1 ? arg1 : "", arg2 ? arg2 : "", arg3 ? arg3 : "", arg4 ? arg4 : ""};
    ScriptValueList& stack = mapscript_state.stack;
    // Up to four texts are pushed in parameter order, with null texts treated as empty. A string
    // parameter gets the text, and any other parameter gets it converted to an int; for example,
    // parameters (string, int) with "door" and "12" push "door" and then 12.
    for (size_t k = 0; k < 4 && k < called.parameters.size(); ++k) {
        if (called.parameters[k] == SCRIPT_PARAM_STRING)
            SCRIPTVALUE_SetString(stack.Append(), texts[k]);
        else
            stack.PushInt(SCRIPTVALUE_TextToInt(texts[k]));
    }
    if (called.parameters.size() > 4)
        ERROR_ThrowError("%s: Only map script functions with 4 or less arguments can be called by face actions!",
                         function);
    // The new record pops these values back into the function's locals, last parameter first.
    const MapScriptHandle thread = mapscript_NewRecord(*script, uint32_t(index), activator);
    mapscript_Append(thread);
    // The record gets its first slice at once, so the function runs up to its first wait during
    // this call rather than at the next Tick. The result is ignored, since the list itself shows
    // what happened.
    mapscript_TickScript(thread, *script, mapscript_state);
}

void MAPSCRIPT_ExecuteOpenFunctions()
{
    const ScriptRecord* script = mapscript_script.get();
    if (!script)
        return;
    for (size_t i = 0; i < script->functions.size(); ++i) {
        const ScriptFunctionDef& function = script->functions[i];
        // Every function named open, in any letter case, starts in function order with no
        // activator and runs up to its first wait now.
        if (!TEXT_EqualNoCase(function.name, "open"))
            continue;
        // An open function with parameters is a fatal error, because this path pushes no arguments
        // for it.
        if (!function.parameters.empty())
            ERROR_FatalError("%s: Map %s's \"open\" script has arguments, which is illegal!",
                             "MAPSCRIPT_ExecuteOpenFunctions", MAP_GetMapName());
        const MapScriptHandle thread = mapscript_NewRecord(*script, uint32_t(i), nullptr);
        mapscript_Append(thread);
        mapscript_TickScript(thread, *script, mapscript_state);
    }
}

uint32_t MAPSCRIPT_Tick()
{
    // The new pass value marks which records are listed during this pass.
    const uint32_t pass = ++mapscript_pass;
    uint32_t appendedSlices = 0;
    for (size_t i = 0; i < mapscript_running.size();) {
        // The script is re-read before each slice, because a command may have installed another
        // script or none; with none left, the pass ends.
        const ScriptRecord* script = mapscript_script.get();
        if (!script)
            break;
        // A copy of the handle, so the record survives being removed from the list while its slice
        // runs.
        const MapScriptHandle thread = mapscript_running[i];
        // Only records listed during this pass count toward the limit. A chain of records that
        // keeps listing new ones is stopped as looping at the 4097th such slice, instead of
        // keeping the pass going forever.
        if (thread->pass == pass && ++appendedSlices > MAPSCRIPT_MAX_APPENDED_SLICES)
            mapscript_Looping(*script, *thread, "MAPSCRIPT_Tick");
        // True means the record left the list, either by returning or because the list was
        // cleared, so i is kept rather than advanced.
        if (mapscript_TickScript(thread, *script, mapscript_state))
            continue; // the next record now stands at i
        // A waiting record that allows skipping and has not yet been skipped shows control hint 5
        // on each tick it waits.
        if (thread->allowSkip && !thread->skipped)
            HUD_ShowControlHint(5);
        // Go on after the record, wherever the slice left it.
        if (i < mapscript_running.size() && mapscript_running[i] == thread) {
            // Commands in the slice may have removed records before this one or listed new ones at
            // the end. If the record still stands at i, the next index is i + 1; otherwise it is
            // looked up again and the pass continues after it, staying at i when it is gone.
            ++i;
        } else {
            const auto found = std::find(mapscript_running.begin(), mapscript_running.end(), thread);
            if (found != mapscript_running.end())
                i = size_t(found - mapscript_running.begin()) + 1;
        }
    }
    return uint32_t(mapscript_running.size());
}

// Skippable records are marked skipped and have their delay cut to 0, so they run at their next
// tick unless they also wait on a tag. The count of listed records is returned.
uint32_t MAPSCRIPT_SkipRunningFunctions()
{
    for (const MapScriptHandle& thread : mapscript_running) {
        if (thread->allowSkip) {
            thread->skipped = 1;
            thread->delay = 0;
        }
    }
    return uint32_t(mapscript_running.size());
}

// ---------------------------------------------------------------------------
// Saved games

void MAPSCRIPT_SaveState(CMemoryFile& stream)
{
    // Fields go out in a fixed order that RunningListReader reads back: the count, then per record
    // two flag bytes, the function, the return addresses with their count, the return functions
    // with their count, the activator index, delay, wait tag and program counter.
    STREAM_WriteU32(stream, uint32_t(mapscript_running.size()));
    for (const MapScriptHandle& thread : mapscript_running) {
        STREAM_WriteU8(stream, thread->allowSkip);
        STREAM_WriteU8(stream, thread->skipped);
        // A function of -1 is written as its 32-bit unsigned form and read back the same way.
        STREAM_WriteU32(stream, uint32_t(thread->function));
        STREAM_WriteU32(stream, uint32_t(thread->returnAddresses.size()));
        for (uint32_t address : thread->returnAddresses)
            STREAM_WriteU32(stream, address);
        STREAM_WriteU32(stream, uint32_t(thread->returnFunctions.size()));
        for (int32_t function : thread->returnFunctions)
            STREAM_WriteU32(stream, uint32_t(function));
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(thread->activator)));
        STREAM_WriteU32(stream, thread->delay);
        STREAM_WriteU32(stream, thread->waitTag);
        STREAM_WriteU32(stream, thread->programCounter);
    }
}

namespace {

// Reads the saved fields, failing on the first that is missing or does not
// fit the map's script.
class RunningListReader {
public:
    // Holds the stream and the script to check records against; the script may be null only when
    // the saved count is 0.
    RunningListReader(CMemoryFile& stream, const ScriptRecord* script) : m_stream(stream), m_script(script) {}

    // Fills threads in saved order and returns false at the first problem. Records already read
    // stay in the vector, but the caller then discards it.
    bool Read(std::vector<MapScriptHandle>& threads)
    {
        uint32_t count;
        // A count larger than the bytes left divided by 38 fails before any record is built. The
        // smallest record is 38 bytes: two flags (2), function (4), two counts (8), one entry on
        // each return stack (8), and activator, delay, wait tag and counter (16).
        if (!U32(count))
            return false;
        // The smallest record holds one entry on each return stack.
        if (count > STREAM_BytesLeft(m_stream) / 38)
            return false;
        // Saved records need an installed script to check their function numbers and offsets
        // against.
        if (count && !m_script)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            auto thread = std::make_shared<MapScriptThread>();
            if (!Record(*thread))
                return false;
            threads.push_back(thread);
        }
        return true;
    }

private:
    // Fails without reading when fewer than 4 bytes remain.
    bool U32(uint32_t& value)
    {
        if (STREAM_BytesLeft(m_stream) < 4)
            return false;
        value = STREAM_ReadU32(m_stream);
        return true;
    }
    // Flags must be 0 or 1; any other byte is treated as corrupt.
    bool U8(uint8_t& value)
    {
        if (STREAM_BytesLeft(m_stream) < 1)
            return false;
        value = STREAM_ReadU8(m_stream);
        return value <= 1;
    }
    // A function number is valid when it indexes both the script's functions and the state's
    // locals lists, as op_call requires; -1 is accepted only where bottom is set.
    bool Function(int32_t function, bool bottom) const
    {
        return (bottom && function == -1) ||
               (function >= 0 && size_t(function) < m_script->functions.size() &&
                size_t(function) < MAP_GetMapScriptState()->functionLocals.size());
    }
    bool Record(MapScriptThread& thread)
    {
        uint32_t function, addresses, functions, activator;
        // The running function may not be -1.
        if (!U8(thread.allowSkip) || !U8(thread.skipped) || !U32(function) || !Function(int32_t(function), false))
            return false;
        thread.function = int32_t(function);
        // Allows one to SCRIPTSTATE_MAX_FRAMES return addresses, and no more than the remaining
        // bytes can hold, so a bad count fails before the loop starts.
        if (!U32(addresses) || addresses == 0 || addresses > SCRIPTSTATE_MAX_FRAMES ||
            addresses > STREAM_BytesLeft(m_stream) / 4)
            return false;
        // The bottom address is the sentinel and goes unchecked. Every other address plus 4 must
        // lie inside the code: with 100 bytes of code, 95 passes and 96 fails.
        for (uint32_t i = 0; i < addresses; ++i) {
            uint32_t address;
            // A return lands 4 bytes past the call's operand, inside the code.
            if (!U32(address) || (i > 0 && uint64_t(address) + 4 >= m_script->size))
                return false;
            thread.returnAddresses.push_back(address);
        }
        // Both return stacks must have the same length, as op_return requires.
        if (!U32(functions) || functions != addresses)
            return false;
        for (uint32_t i = 0; i < functions; ++i) {
            uint32_t caller;
            // Caller functions may be -1 at any position here.
            if (!U32(caller) || !Function(int32_t(caller), true))
                return false;
            thread.returnFunctions.push_back(int32_t(caller));
        }
        // The saved counter must lie inside the code, while delay and wait tag are taken as they
        // are.
        if (!U32(activator) || !U32(thread.delay) || !U32(thread.waitTag) || !U32(thread.programCounter) ||
            thread.programCounter >= m_script->size)
            return false;
        // The activator index is turned back into an object pointer by OBJECT_GetObject.
        thread.activator = OBJECT_GetObject(int32_t(activator));
        return true;
    }

    CMemoryFile& m_stream;
    const ScriptRecord* m_script;
};

} // namespace

void MAPSCRIPT_LoadState(CMemoryFile& stream)
{
    std::vector<MapScriptHandle> threads;
    // Every record is read and checked before any is listed, so a corrupt state throws with the
    // running list unchanged.
    if (!RunningListReader(stream, mapscript_script.get()).Read(threads))
        ERROR_ThrowError("%s: Corrupt map script state!", "MAPSCRIPT_LoadState");
    // Records are appended after any already listed, each stamped with the current pass; the list
    // is not cleared here.
    for (const MapScriptHandle& thread : threads)
        mapscript_Append(thread);
}
