// Fuzz target: arbitrary bytes as a script's code, with states, functions
// and events at offsets the input gives and a state that starts where the
// input says, ticked eight times.
//
// Input: a count byte and per state three u16 offsets (onenter, mainloop,
// onexit; 0xFFFF for none); a count byte and per function a u16 offset and
// an argument count; a count byte and per event a u16 offset and an
// instant byte; a variable count byte; then the state's program counter,
// current state, function and event (four u32), pending state and delay
// (two u32); the rest is the code.
#include "core/error.h"
#include "fuzz/script_runtime_fuzz.h"
#include "game/script/ai_script.h"
#include "game/world/object.h"

#include <cstring>

namespace {

class FuzzObject final : public CObject {
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | U8() << 8); }
    uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
    const uint8_t* Rest(size_t& size) const
    {
        size = m_at < m_size ? m_size - m_at : 0;
        return m_data + (m_at < m_size ? m_at : m_size);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

uint32_t fuzz_Offset(uint16_t value)
{
    return value == 0xFFFF ? SCRIPT_CODE_ABSENT : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_SetUpPoppingCommands();
    Reader in(data, size);
    ScriptRecord script;
    strcpy(script.name, "fuzz.txt");
    const int states = 1 + in.U8() % 4;
    for (int i = 0; i < states; ++i) {
        ScriptStateDef state;
        state.name[0] = char('a' + i);
        state.name[1] = 0;
        state.onenter = fuzz_Offset(in.U16());
        state.mainloop = fuzz_Offset(in.U16());
        state.onexit = fuzz_Offset(in.U16());
        state.locals.resize(size_t(i % 3));
        script.states.push_back(state);
    }
    const int functions = in.U8() % 4;
    for (int i = 0; i < functions; ++i) {
        ScriptFunctionDef function = {};
        function.code = fuzz_Offset(in.U16());
        function.parameters.resize(in.U8() % 4);
        function.locals.resize(function.parameters.size() + size_t(i % 2));
        script.functions.push_back(function);
    }
    const int events = in.U8() % 3;
    for (int i = 0; i < events; ++i) {
        ScriptEventDef event = {};
        event.code = fuzz_Offset(in.U16());
        event.instant = in.U8() & 1;
        event.locals.resize(size_t(i));
        script.events.push_back(event);
    }
    script.variables.resize(in.U8() % 5);

    ScriptState state;
    SCRIPTSTATE_Reset(state);
    for (const ScriptEventDef& event : script.events)
        for (ScriptValueList& list = state.eventLocals.emplace_back(); list.Size() < event.locals.size();)
            list.PushInt(-1);
    for (const ScriptFunctionDef& function : script.functions)
        for (ScriptValueList& list = state.functionLocals.emplace_back(); list.Size() < function.locals.size();)
            list.PushInt(-1);
    for (const ScriptStateDef& s : script.states)
        for (ScriptValueList& list = state.stateLocals.emplace_back(); list.Size() < s.locals.size();)
            list.PushInt(-1);
    while (state.variables.Size() < script.variables.size())
        state.variables.PushInt(-1);
    state.programCounter = in.U32();
    state.currentState = in.U32();
    state.currentFunction = int32_t(in.U32());
    state.currentEvent = int32_t(in.U32());
    state.pendingState = int32_t(in.U32());
    state.delay = in.U32() % 3;

    size_t length = 0;
    const uint8_t* code = in.Rest(length);
    length = length > SCRIPT_CODE_CAPACITY ? SCRIPT_CODE_CAPACITY : length;
    // The code in a buffer of its own size, so that any read past it shows.
    script.code.reset(new uint8_t[length ? length : 1]);
    if (length)
        memcpy(script.code.get(), code, length);
    script.capacity = script.size = uint32_t(length);

    FuzzObject object;
    for (int tick = 0; tick < 8; ++tick) {
        try {
            AISCRIPT_TickScript(&script, state, &object);
        } catch (const CRecoverableError&) {
        } catch (const FuzzFatal&) {
        }
    }
    return 0;
}
