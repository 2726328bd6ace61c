/*
 * Holds the non-template helpers of the script interpreter: two per-thread counters (runs
 * currently nested and headers executed by the last run), the error reporters that throw, the
 * string operand reader and the event lookup. ScriptRunNesting raises the nesting counter only
 * while it is below the limit, so its destructor never lowers more than it raised.
 */
#include "script/runtime/script_interpreter.h"

#include "core/error.h"
#include "core/text.h"

#include <cstring>

static thread_local uint32_t scriptinterpreter_nesting = 0;
static thread_local uint32_t scriptinterpreter_lastHeaders = 0;

uint32_t SCRIPTINTERPRETER_GetLastRunHeaders()
{
    return scriptinterpreter_lastHeaders;
}

void scriptinterpreter_SetLastRunHeaders(uint32_t headers)
{
    scriptinterpreter_lastHeaders = headers;
}

// The limit is checked before counting, so with 64 runs nested a 65th is refused and the counter
// stays at 64.
ScriptRunNesting::ScriptRunNesting() : m_entered(scriptinterpreter_nesting < SCRIPTINTERPRETER_MAX_NESTING)
{
    if (m_entered)
        ++scriptinterpreter_nesting;
}

ScriptRunNesting::~ScriptRunNesting()
{
    if (m_entered)
        --scriptinterpreter_nesting;
}

const char* SCRIPTINTERPRETER_StateName(const ScriptRecord& script, const ScriptState& state)
{
    return state.currentState < script.states.size() ? script.states[state.currentState].name : "";
}

void SCRIPTINTERPRETER_InfiniteLoop(const char* function, const char* scriptName, const ScriptRecord& script,
                                    const ScriptState& state)
{
    ERROR_ThrowError("%s: Script \"%s\" in infinite loop in state \"%s\"!", function, scriptName,
                     SCRIPTINTERPRETER_StateName(script, state));
}

void SCRIPTINTERPRETER_ParsingError(const char* function)
{
    ERROR_ThrowError("%s: Parsing error!", function);
}

void SCRIPTINTERPRETER_DivisionByZero(const char* function, const char* scriptName, const ScriptRecord& script,
                                      const ScriptState& state)
{
    ERROR_ThrowError("%s: Division by zero in script \"%s\" in state \"%s\"!", function, scriptName,
                     SCRIPTINTERPRETER_StateName(script, state));
}

void SCRIPTINTERPRETER_ReadString(const ScriptRecord& script, uint8_t* payload, uint32_t& pc, const char* readerName,
                                  const char* tickName)
{
    const uint8_t* code = script.code.get();
    // A null code pointer counts as empty code, so any pc gives a parsing error before code is
    // read.
    const uint32_t size = code ? script.size : 0;
    if (pc >= size)
        SCRIPTINTERPRETER_ParsingError(tickName);
    const uint32_t length = code[pc];
    // Lengths up to 126 keep the copy and the zeroing below within the 128-byte payload.
    if (length >= uint32_t(SCRIPTVALUE_STRING_MAX))
        ERROR_ThrowError("%s: String length exceeds %d characters!", readerName, SCRIPTVALUE_STRING_MAX);
    ++pc;
    // Cannot underflow: pc was below size before the increment.
    if (size - pc < length)
        SCRIPTINTERPRETER_ParsingError(tickName);
    memcpy(payload, code + pc, length);
    // The stored terminator is the last byte; one is written in any case.
    memset(payload + length, 0, 128 - length);
    // For example, length 5 copies 5 bytes, then zeroes byte 4, leaving 4 characters.
    if (length)
        payload[length - 1] = 0;
    pc += length;
}

const ScriptEventDef* scriptinterpreter_FindEvent(const std::vector<ScriptEventDef>& events, const char* name,
                                                  int32_t& index)
{
    // First match in list order wins; index is left untouched when nothing matches.
    for (size_t i = 0; i < events.size(); ++i) {
        if (TEXT_EqualNoCase(events[i].name, name)) {
            index = int32_t(i);
            return &events[i];
        }
    }
    return nullptr;
}
