/*
 * Runs the map's script as a list of cooperative records. Each record is a MapScriptThread with
 * its own program counter, return stacks, delay and tag wait, and all records share one
 * ScriptState for the stack, variables and per-function locals. Installing a script resets that
 * state and fills every local and variable with -1. MAPSCRIPT_ExecuteFunction and
 * MAPSCRIPT_ExecuteOpenFunctions each build a record, append it and give it a first slice at once;
 * MAPSCRIPT_Tick then gives each listed record one slice per pass. MapScriptMachine adapts the
 * shared interpreter to the map's header numbering, its face-action header and these records. The
 * running list is saved and restored with each field checked against the installed script.
 */
#include "game/script/map_script.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_bytecode.h"
#include "compiler/script_parse.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/script_dispatch.h"
#include "game/script/script_front_end.h"
#include "game/script/script_interpreter.h"
#include "game/script/script_state.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstring>

// The slices a pass may give records appended during it before the pass
// counts as looping.
constexpr uint32_t MAPSCRIPT_MAX_APPENDED_SLICES = 4096;

using MapScriptHandle = std::shared_ptr<MapScriptThread>;

// The installed script; null when no map script is loaded.
static std::unique_ptr<ScriptRecord> mapscript_script;
// Shared by every record: one stack, the variables, and one locals list per function, indexed like
// the record's functions.
static ScriptState mapscript_state;
// Records are held by handle: a slice keeps its record alive and in place
// whatever commands do to the list.
static std::vector<MapScriptHandle> mapscript_running;
// Counts MAPSCRIPT_Tick passes; each appended record is stamped with it, so a pass can tell
// records that were added during itself.
static uint32_t mapscript_pass;

static const char* mapscript_FunctionName(const ScriptRecord& script, const MapScriptThread& thread)
{
    // Gives an empty name when the index is out of range, e.g. -1 after the bottom return.
    return thread.function >= 0 && size_t(thread.function) < script.functions.size()
               ? script.functions[size_t(thread.function)].name
               : "";
}

[[noreturn]] static void mapscript_Looping(const ScriptRecord& script, const MapScriptThread& thread,
                                           const char* function = "mapscript_TickScript")
{
    // Fails with the running function's name; MAPSCRIPT_Tick passes its own name as the reporting
    // function.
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
    // Every record whose activator is the deleted object gets a null activator, so no record keeps
    // a pointer to a deleted object.
    for (const MapScriptHandle& thread : mapscript_running)
        if (thread->activator == object)
            thread->activator = nullptr;
}

// Listening from the start, before any thread can load a map.
static const bool mapscript_listening = (OBJECT_AddDeletionListener(mapscript_ObjectDeleted), true);

static void mapscript_Append(const MapScriptHandle& thread)
{
    (void)mapscript_listening;
    // Stopped() reads this flag, so a slice in progress can see that its record has left the list.
    thread->listed = true;
    // Stamped with the current pass, which is what MAPSCRIPT_Tick compares against.
    thread->pass = mapscript_pass;
    mapscript_running.push_back(thread);
}

static void mapscript_Remove(MapScriptThread& thread)
{
    // Unmarked before erasing; a slice still holding a handle then reports Stopped.
    thread.listed = false;
    const auto found = std::find_if(mapscript_running.begin(), mapscript_running.end(),
                                    [&](const MapScriptHandle& listed) { return listed.get() == &thread; });
    if (found != mapscript_running.end())
        mapscript_running.erase(found);
}

void MAPSCRIPT_ClearRunningFunctions()
{
    // Every record is unmarked first, so a slice that is running when the list clears stops after
    // its current command.
    for (const MapScriptHandle& thread : mapscript_running)
        thread->listed = false;
    mapscript_running.clear();
}

uint32_t MAPSCRIPT_GetNumRunningFunctions()
{
    return uint32_t(mapscript_running.size());
}

const MapScriptThread* MAPSCRIPT_GetRunningFunction(uint32_t index)
{
    return index < mapscript_running.size() ? mapscript_running[index].get() : nullptr;
}

// ---------------------------------------------------------------------------
// The map's script and state

void MAPSCRIPT_InstallMapScript(std::unique_ptr<ScriptRecord> script)
{
    // The list is emptied before the script is swapped, so no record runs against the new code.
    MAPSCRIPT_ClearRunningFunctions();
    mapscript_script = std::move(script);
    ScriptState& state = mapscript_state;
    SCRIPTSTATE_Reset(state);
    // Frames are dropped here as well as in the reset.
    state.frames.clear();
    if (!mapscript_script)
        return;
    for (const ScriptFunctionDef& function : mapscript_script->functions) {
        // One locals list per function, in function order; e.g. two functions with 3 and 0 locals
        // give lists of sizes 3 and 0.
        ScriptValueList& locals = state.functionLocals.emplace_back();
        for (size_t i = 0; i < function.locals.size(); ++i)
            locals.PushInt(-1);
    }
    // Every variable also starts at -1.
    for (size_t i = 0; i < mapscript_script->variables.size(); ++i)
        state.variables.PushInt(-1);
}

void MAPSCRIPT_LoadMapScript(char* text, const char* mapName)
{
    auto script = std::make_unique<ScriptRecord>();
    // A null map name gives an empty script name.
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
    // Fails unless the named type is a face-action object type.
    ObjectType* type = OBJECTTYPE_FindType(typeName);
    if (!OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT)))
        ERROR_ThrowError("%s: Unknown face action \"%s\"!", "mapscript_TriggerFaceAction", typeName);
    ScriptValueList& stack = state.stack;
    char texts[FACEACTION_NUM_ARGUMENTS][SCRIPTVALUE_STRING_MAX + 1];
    for (uint32_t k = 0; k < FACEACTION_NUM_ARGUMENTS; ++k) {
        // The tag is the deepest of the five; e.g. with a stack of size 7, indices 2 to 6 are read
        // and index 2 is the tag.
        const ScriptValue& value = stack[stack.Size() - FACEACTION_NUM_ARGUMENTS + k];
        if (value.type == SCRIPT_TYPE_STRING)
            SCRIPTVALUE_GetString(value, texts[k]);
        else
            TEXT_Format(texts[k], sizeof(texts[k]), "%d", SCRIPTVALUE_GetWord(value));
    }
    // The values are popped before the object is created, so every path below leaves the stack
    // popped.
    stack.Pop(FACEACTION_NUM_ARGUMENTS);

    CObject* created = OBJECT_CreateObject(type);
    CFaceActionObject* action = FACEACTION_Get(created);
    // An object that does not yield a face action is removed again, and nothing else happens.
    if (!action) {
        if (created)
            OBJECT_RemoveObject(created);
        return;
    }
    TEXT_Copy(action->arguments[0], texts[0]);
    const int32_t tag = SCRIPTVALUE_TextToInt(texts[0]);
    // Unless the type's default flags include FACEACTION_NOTAGARG, the tag must lie in 1 to 65535.
    if (!(FACEACTION_GetDefaultFlags(created->type) & FACEACTION_NOTAGARG)) {
        if (tag <= 0 || tag > 0xFFFF) {
            OBJECT_RemoveObject(created);
            return;
        }
        // Only one face action per tag: the new object is removed, and an existing owner of the
        // same type that has FACEACTION_REPEATABLE is sent "reactivate" instead.
        if (CFaceActionObject* owner = FACEACTION_FindFirstOnTag(tag)) {
            OBJECT_RemoveObject(created);
            if (owner->type == created->type && (owner->actionFlags & FACEACTION_REPEATABLE))
                FACEACTIONSCRIPT_SendEvent(owner->script, owner->state, owner, "reactivate");
            return;
        }
    }
    // Reached with no tag checks when the type has FACEACTION_NOTAGARG.
    action->AddTaggedFaces(tag);
    for (int k = 1; k < FACEACTION_NUM_ARGUMENTS; ++k)
        TEXT_Copy(action->arguments[k], texts[k]);
    // The new action inherits the activator of the record that started it.
    action->activator = thread.activator;
}

// ---------------------------------------------------------------------------
// The interpreter

// What the shared interpreter runs a map script's record on: the map's
// header numbering (the operators and all after them three below the state
// scripts', a face action in place of the end of an event), the record's
// program counter and calls, and the map script's waits and errors.
class MapScriptMachine {
public:
    // Maps a map-script header to the interpreter's numbering. Headers below logical or pass
    // unchanged, logical or up to MAPSCRIPT_OP_LAST are shifted by MAPSCRIPT_HEADER_SHIFT,
    // anything higher becomes SCRIPTSTEP_NO_HEADER, and the face-action header is handled by
    // RunOwnHeader.
    static constexpr uint8_t Step(uint8_t header)
    {
        if (header == MAPSCRIPT_OP_FACE_ACTION)
            return SCRIPTSTEP_OWN_HEADER;
        if (header < MAPSCRIPT_OP_LOGICAL_OR)
            return header;
        return header <= MAPSCRIPT_OP_LAST ? uint8_t(header + MAPSCRIPT_HEADER_SHIFT)
                                           : uint8_t(SCRIPTSTEP_NO_HEADER);
    }
    // Unlike the face-action and game-script traits, logical or converts here, while less-or-equal
    // and greater-or-equal do not.
    static constexpr bool orConverts = true;
    static constexpr bool andConverts = false;
    static constexpr bool equalConverts = true;
    static constexpr bool lessEqualConverts = false;
    static constexpr bool greaterEqualConverts = false;
    static constexpr bool orMakesInt = true;
    static constexpr bool popsEmptyStack = true;
    static constexpr bool checksUntakenJumps = false;
    static constexpr bool checksDepthFirst = false;
    static constexpr bool recordsHeaders = false;
    static constexpr const char* tickName = "mapscript_TickScript";
    static constexpr const char* readerName = "mapscript_ReadStringFromBuffer";

    // Holds references only; a machine is built for a single slice in mapscript_TickScript and
    // must not outlive the record or the state.
    MapScriptMachine(MapScriptThread& thread, ScriptState& state) : m_thread(thread), m_state(state) {}

    uint32_t& ProgramCounter() { return m_thread.programCounter; }
    // The locals of the running function.
    ScriptValueList* Locals()
    {
        const int32_t function = m_thread.function;
        // Null when the record's function index is outside the locals lists.
        return function >= 0 && size_t(function) < m_state.functionLocals.size()
                   ? &m_state.functionLocals[size_t(function)]
                   : nullptr;
    }
    void RunCommand(int32_t index, const ScriptRecord&) { MAPSCRIPTCOMMAND_RunCommand(index, &m_thread, m_state); }
    // A face action of the named type on the five values on top of the stack.
    void RunOwnHeader(const ScriptRecord& script, uint32_t& pc)
    {
        uint8_t name[SCRIPTVALUE_STRING_MAX + 1];
        mapscript_ReadStringFromBuffer(script, name, pc);
        // The record's counter is moved past the name before the face action starts, so the record
        // resumes after it.
        m_thread.programCounter = pc;
        // Five values must be on the stack before any is read or popped.
        if (m_state.stack.Size() < FACEACTION_NUM_ARGUMENTS) [[unlikely]]
            SCRIPTINTERPRETER_ParsingError(tickName);
        mapscript_TriggerFaceAction(reinterpret_cast<const char*>(name), m_thread, m_state);
    }
    // A command, or a face action started, may have ended the record's
    // place in the list (the list cleared).
    bool Stopped() const { return !m_thread.listed; }
    bool Waits()
    {
        // The delay counts down one per call and holds the record until it reaches zero.
        if (m_thread.delay) {
            --m_thread.delay;
            return true;
        }
        // Otherwise the record waits while any face action still holds its wait tag.
        return m_thread.waitTag && FACEACTION_HoldsTag(m_thread.waitTag);
    }
    bool WaitsAfterReturn() const { return false; }
    // Call depth is capped at SCRIPTSTATE_MAX_FRAMES return addresses.
    bool CallsFull() const { return m_thread.returnAddresses.size() >= SCRIPTSTATE_MAX_FRAMES; }
    void Call(uint32_t at, uint32_t index)
    {
        m_thread.returnAddresses.push_back(at);
        m_thread.returnFunctions.push_back(m_thread.function);
        // The caller's function is pushed beside the address, so Return can restore which locals
        // are in use.
        m_thread.function = int32_t(index);
    }
    ScriptReturnKind Return(uint32_t& back)
    {
        MapScriptThread& thread = m_thread;
        // Both stacks must be non-empty and of equal length.
        if (thread.returnAddresses.empty() || thread.returnFunctions.size() != thread.returnAddresses.size())
            [[unlikely]] return SCRIPTRETURN_BAD;
        back = thread.returnAddresses.back();
        thread.returnAddresses.pop_back();
        thread.function = thread.returnFunctions.back();
        thread.returnFunctions.pop_back();
        // E.g. "open" calls A: the stacks go from [0],[-1] to [0,at],[-1,open]. A's return
        // restores open and leaves one entry each (GO_ON); open's return pops the bottom entries 0
        // and -1 and leaves them empty (FINISHED).
        return thread.returnAddresses.empty() ? SCRIPTRETURN_FINISHED : SCRIPTRETURN_GO_ON;
    }
    // Leaving the list is what makes MAPSCRIPT_Tick treat the slot as taken by the next record.
    void Finish() { mapscript_Remove(m_thread); }
    [[noreturn]] void Looping(const ScriptRecord& script) { mapscript_Looping(script, m_thread); }
    [[noreturn]] void DivisionByZero(const ScriptRecord& script) { mapscript_DivisionByZero(script, m_thread); }

private:
    MapScriptThread& m_thread;
    ScriptState& m_state;
};

// Gives one record its slice, but not while it waits. A nonzero delay is counted down first, e.g.
// a delay of 2 skips two calls and runs on the third. A tag wait holds the record until no face
// action holds the tag, then clears. MAPSCRIPT_Tick reads a true result as the record having left
// its place in the list.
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
    MapScriptMachine machine(*thread, state);
    return SCRIPTINTERPRETER_Execute(script, state, machine);
}

// ---------------------------------------------------------------------------
// Calls

// A record at the start of the function, its arguments moved from the
// stack into the function's locals.
static MapScriptHandle mapscript_NewRecord(const ScriptRecord& script, uint32_t index, CObject* activator)
{
    // The bottom return entries, address 0 and function -1, make the outermost return report
    // FINISHED.
    auto thread = std::make_shared<MapScriptThread>();
    const ScriptFunctionDef& function = script.functions[index];
    thread->programCounter = function.code;
    thread->function = int32_t(index);
    thread->returnAddresses.push_back(0);
    thread->returnFunctions.push_back(-1);
    thread->activator = activator;
    ScriptValueList& stack = mapscript_state.stack;
    ScriptValueList& locals = mapscript_state.functionLocals[index];
    // Arguments are popped last first; e.g. pushed a, b, c for three parameters, c goes to local
    // 2, b to local 1 and a to local 0.
    for (size_t k = function.parameters.size(); k-- > 0;) {
        // An empty stack stops the copy; the remaining locals keep their current values.
        if (stack.Empty())
            break;
        // A parameter beyond the locals list is popped without being stored.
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
    // The first function whose name matches case-insensitively is used; a null name matches as "".
    for (size_t i = 0; script && i < script->functions.size() && index < 0; ++i)
        if (TEXT_EqualNoCase(script->functions[i].name, name ? name : ""))
            index = int32_t(i);
    // A missing script also ends here, since the index stays -1.
    if (index < 0)
        ERROR_ThrowError("%s: Invalid map script name, \"%s\"!", function, name ? name : "");
    const ScriptFunctionDef& called = script->functions[size_t(index)];
    // Null arguments become empty text.
    const char* const texts[4] = {arg1 ? arg1 : "", arg2 ? arg2 : "", arg3 ? arg3 : "", arg4 ? arg4 : ""};
    ScriptValueList& stack = mapscript_state.stack;
    // At most four arguments are pushed: text for string parameters, and the text's integer value
    // for the others.
    for (size_t k = 0; k < 4 && k < called.parameters.size(); ++k) {
        if (called.parameters[k] == SCRIPT_PARAM_STRING)
            SCRIPTVALUE_SetString(stack.Append(), texts[k]);
        else
            stack.PushInt(SCRIPTVALUE_TextToInt(texts[k]));
    }
    // More than four parameters is an error.
    if (called.parameters.size() > 4)
        ERROR_ThrowError("%s: Only map script functions with 4 or less arguments can be called by face actions!",
                         function);
    const MapScriptHandle thread = mapscript_NewRecord(*script, uint32_t(index), activator);
    mapscript_Append(thread);
    // The first slice runs at once, inside the caller, before the next MAPSCRIPT_Tick.
    mapscript_TickScript(thread, *script, mapscript_state);
}

void MAPSCRIPT_ExecuteOpenFunctions()
{
    const ScriptRecord* script = mapscript_script.get();
    if (!script)
        return;
    for (size_t i = 0; i < script->functions.size(); ++i) {
        const ScriptFunctionDef& function = script->functions[i];
        // Each function named "open" (case-insensitively) gets its own record.
        if (!TEXT_EqualNoCase(function.name, "open"))
            continue;
        // An "open" function with parameters ends the program.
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
    const uint32_t pass = ++mapscript_pass;
    uint32_t appendedSlices = 0;
    // The size is read again on each iteration, because slices append and remove records.
    for (size_t i = 0; i < mapscript_running.size();) {
        // Read again on each iteration, because a command may unload or replace the script.
        const ScriptRecord* script = mapscript_script.get();
        if (!script)
            break;
        const MapScriptHandle thread = mapscript_running[i];
        // Only slices given to records appended during this pass are counted; e.g. a record that
        // appends another on each slice reaches 4097 such slices and is reported as looping.
        if (thread->pass == pass && ++appendedSlices > MAPSCRIPT_MAX_APPENDED_SLICES)
            mapscript_Looping(*script, *thread, "MAPSCRIPT_Tick");
        if (mapscript_TickScript(thread, *script, mapscript_state))
            continue; // the next record now stands at i
        // A record that is still running, may be skipped and has not been skipped shows control
        // hint 5.
        if (thread->allowSkip && !thread->skipped)
            HUD_ShowControlHint(5);
        // Go on after the record, wherever the slice left it.
        if (i < mapscript_running.size() && mapscript_running[i] == thread) {
            ++i;
        } else {
            // Otherwise it searches for the record and continues after it; if the record is gone,
            // i stays where it is and whatever now stands there runs next.
            const auto found = std::find(mapscript_running.begin(), mapscript_running.end(), thread);
            if (found != mapscript_running.end())
                i = size_t(found - mapscript_running.begin()) + 1;
        }
    }
    // Returns the records still running after the pass.
    return uint32_t(mapscript_running.size());
}

uint32_t MAPSCRIPT_SkipRunningFunctions()
{
    for (const MapScriptHandle& thread : mapscript_running) {
        if (thread->allowSkip) {
            // Skipped records lose their delay, so they run at their next slice; tag waits are
            // kept.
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
    // The field order here must match RunningListReader::Record.
    STREAM_WriteU32(stream, uint32_t(mapscript_running.size()));
    for (const MapScriptHandle& thread : mapscript_running) {
        STREAM_WriteU8(stream, thread->allowSkip);
        STREAM_WriteU8(stream, thread->skipped);
        STREAM_WriteU32(stream, uint32_t(thread->function));
        STREAM_WriteU32(stream, uint32_t(thread->returnAddresses.size()));
        for (uint32_t address : thread->returnAddresses)
            STREAM_WriteU32(stream, address);
        STREAM_WriteU32(stream, uint32_t(thread->returnFunctions.size()));
        for (int32_t function : thread->returnFunctions)
            STREAM_WriteU32(stream, uint32_t(function));
        // The activator is saved as an object index and turned back into an object on load.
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
    RunningListReader(CMemoryFile& stream, const ScriptRecord* script) : m_stream(stream), m_script(script) {}

    bool Read(std::vector<MapScriptHandle>& threads)
    {
        uint32_t count;
        if (!U32(count))
            return false;
        // The smallest record holds one entry on each return stack.
        if (count > STREAM_BytesLeft(m_stream) / 38)
            return false;
        // Records can only be checked against an installed script.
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
    bool U32(uint32_t& value)
    {
        if (STREAM_BytesLeft(m_stream) < 4)
            return false;
        value = STREAM_ReadU32(m_stream);
        return true;
    }
    bool U8(uint8_t& value)
    {
        if (STREAM_BytesLeft(m_stream) < 1)
            return false;
        value = STREAM_ReadU8(m_stream);
        // Each flag byte must be 0 or 1.
        return value <= 1;
    }
    bool Function(int32_t function, bool bottom) const
    {
        // -1 is accepted only where bottom is set. Any other index must name a function and have a
        // locals list.
        return (bottom && function == -1) ||
               (function >= 0 && size_t(function) < m_script->functions.size() &&
                size_t(function) < MAP_GetMapScriptState()->functionLocals.size());
    }
    bool Record(MapScriptThread& thread)
    {
        uint32_t function, addresses, functions, activator;
        if (!U8(thread.allowSkip) || !U8(thread.skipped) || !U32(function) || !Function(int32_t(function), false))
            return false;
        thread.function = int32_t(function);
        // At least the bottom entry, at most SCRIPTSTATE_MAX_FRAMES, and enough bytes left for all
        // entries.
        if (!U32(addresses) || addresses == 0 || addresses > SCRIPTSTATE_MAX_FRAMES ||
            addresses > STREAM_BytesLeft(m_stream) / 4)
            return false;
        for (uint32_t i = 0; i < addresses; ++i) {
            uint32_t address;
            // A return lands 4 bytes past the call's operand, inside the code.
            if (!U32(address) || (i > 0 && uint64_t(address) + 4 >= m_script->size))
                return false;
            thread.returnAddresses.push_back(address);
        }
        // Return needs both stacks to have the same length.
        if (!U32(functions) || functions != addresses)
            return false;
        for (uint32_t i = 0; i < functions; ++i) {
            uint32_t caller;
            // Every entry of the caller stack may be -1, not only the bottom.
            if (!U32(caller) || !Function(int32_t(caller), true))
                return false;
            thread.returnFunctions.push_back(int32_t(caller));
        }
        if (!U32(activator) || !U32(thread.delay) || !U32(thread.waitTag) || !U32(thread.programCounter) ||
            thread.programCounter >= m_script->size)
            return false;
        // The saved index is looked up again in the current object list.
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
    // Records are read into a local list, so a failed read appends nothing.
    if (!RunningListReader(stream, mapscript_script.get()).Read(threads))
        ERROR_ThrowError("%s: Corrupt map script state!", "MAPSCRIPT_LoadState");
    // Read records are appended after whatever the list already holds and stamped with the current
    // pass.
    for (const MapScriptHandle& thread : threads)
        mapscript_Append(thread);
}
