// The one interpreter of the state-script languages (AI, face-action,
// weapon and game scripts): headers 0 to 48 over a ScriptState, with what
// the languages do differently given at compile time. Only the languages'
// own runtime sources include this header.
//
// A language is a struct of this shape:
//   static constexpr bool orConverts, andConverts, equalConverts,
//                         lessEqualConverts, greaterEqualConverts;
//       whether headers 7, 8, 12, 16 and 17 read their operands through
//       SCRIPTVALUE_GetInt instead of as raw first words;
//   static constexpr bool stopsWhenRemoved;  // a command that removed the object ends the run
//   static constexpr bool clearsFunctionOnGlobalEvent; // a global event sets the function to -1
//   static constexpr const char* tickName;     // reports the loop and parsing errors
//   static constexpr const char* readerName;   // reports an overlong string operand
//   static const char* ScriptName(const ScriptRecord& script, CObject* object);
//   static void RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state, CObject* object);
//
// Bad bytecode or a bad saved state never reads or writes outside the code,
// its tables or the state's lists: it stops with "%s: Parsing error!".
#pragma once

#include "core/byte_order.h"
#include "script/compiler/script_bytecode.h"
#include "script/runtime/script_state.h"
#include "world/object.h"

#include <cstdint>

// Headers one call may run before the script counts as looping.
constexpr uint32_t SCRIPTINTERPRETER_MAX_HEADERS = 4096;
// Interpreter runs nested on one thread (instant events sent from
// commands), all languages counted.
constexpr uint32_t SCRIPTINTERPRETER_MAX_NESTING = 64;

// The errors, all recoverable.
[[noreturn]] void SCRIPTINTERPRETER_InfiniteLoop(const char* function, const char* scriptName,
                                                 const ScriptRecord& script, const ScriptState& state);
[[noreturn]] void SCRIPTINTERPRETER_ParsingError(const char* function);
[[noreturn]] void SCRIPTINTERPRETER_DivisionByZero(const char* function, const char* scriptName,
                                                   const ScriptRecord& script, const ScriptState& state);
// The name of the state's current state, "" when it has none.
const char* SCRIPTINTERPRETER_StateName(const ScriptRecord& script, const ScriptState& state);

// Reads a string operand at pc (a length byte counting the characters and
// the terminator, then those bytes) into a payload and advances pc past it.
// A length of 127 or more throws "%s: String length exceeds %d characters!"
// with readerName; an operand that runs past the code is a parsing error of
// tickName.
void SCRIPTINTERPRETER_ReadString(const ScriptRecord& script, uint8_t* payload, uint32_t& pc, const char* readerName,
                                  const char* tickName);

// Counts one more nested run on this thread for the object's lifetime;
// Entered() is false past the limit.
class ScriptRunNesting {
public:
    ScriptRunNesting();
    ~ScriptRunNesting();
    ScriptRunNesting(const ScriptRunNesting&) = delete;
    ScriptRunNesting& operator=(const ScriptRunNesting&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

// Where a named event was found.
enum ScriptEventKind {
    SCRIPTEVENT_NONE,     // no event of that name
    SCRIPTEVENT_ORDINARY, // runs at the next tick
    SCRIPTEVENT_INSTANT,  // declared event_instant
};

// Starts the named event: the current state's events first, then the
// script's global events (names without regard to case, first match). Pushes
// a frame, sets the program counter to the event and the delay to 0; a
// global event becomes the current event (and clears the current function
// when the language says so). The caller runs an instant event.
template <class Lang>
ScriptEventKind SCRIPTINTERPRETER_StartEvent(const ScriptRecord& script, ScriptState& state, CObject* object,
                                             const char* name);

template <class Lang> void SCRIPTINTERPRETER_Run(const ScriptRecord& script, ScriptState& state, CObject* object);

// ---------------------------------------------------------------------------

const ScriptEventDef* scriptinterpreter_FindEvent(const std::vector<ScriptEventDef>& events, const char* name,
                                                  int32_t& index);

template <class Lang>
ScriptEventKind SCRIPTINTERPRETER_StartEvent(const ScriptRecord& script, ScriptState& state, CObject* object,
                                             const char* name)
{
    int32_t index = -1;
    const ScriptEventDef* event = nullptr;
    if (state.currentState < script.states.size())
        event = scriptinterpreter_FindEvent(script.states[state.currentState].events, name, index);
    const bool global = !event;
    if (global) {
        event = scriptinterpreter_FindEvent(script.events, name, index);
        if (!event)
            return SCRIPTEVENT_NONE;
    }
    if (state.frames.size() >= SCRIPTSTATE_MAX_FRAMES)
        SCRIPTINTERPRETER_InfiniteLoop(Lang::tickName, Lang::ScriptName(script, object), script, state);
    state.frames.push_back({state.programCounter, state.delay, state.currentEvent, state.currentFunction});
    state.programCounter = event->code;
    state.delay = 0;
    if (global) {
        if (Lang::clearsFunctionOnGlobalEvent)
            state.currentFunction = -1;
        state.currentEvent = index;
    }
    return event->instant ? SCRIPTEVENT_INSTANT : SCRIPTEVENT_ORDINARY;
}

template <class Lang> void SCRIPTINTERPRETER_Run(const ScriptRecord& script, ScriptState& state, CObject* object)
{
    if (state.delay) {
        --state.delay;
        return;
    }
    const ScriptRunNesting nesting;
    if (!nesting.Entered())
        SCRIPTINTERPRETER_InfiniteLoop(Lang::tickName, Lang::ScriptName(script, object), script, state);

    const uint8_t* const code = script.code.get();
    const uint32_t size = code ? script.size : 0;
    ScriptValueList& stack = state.stack;
    uint32_t pc = state.programCounter;
    uint32_t executed = 0;

    auto fail = [&]() {
        state.programCounter = pc;
        SCRIPTINTERPRETER_ParsingError(Lang::tickName);
    };
    auto looping = [&]() {
        state.programCounter = pc;
        SCRIPTINTERPRETER_InfiniteLoop(Lang::tickName, Lang::ScriptName(script, object), script, state);
    };
    auto u32 = [&]() {
        if (size - pc < 4 || pc > size)
            fail();
        const uint32_t value = BYTEORDER_ReadU32(code + pc);
        pc += 4;
        return value;
    };
    auto need = [&](uint32_t count) {
        if (stack.Size() < count)
            fail();
    };
    auto push = [&]() -> ScriptValue& {
        if (stack.Size() >= SCRIPTSTATE_MAX_STACK)
            looping();
        return stack.Append();
    };
    auto locals = [&]() -> ScriptValueList& {
        if (state.currentFunction != -1) {
            if (uint32_t(state.currentFunction) >= state.functionLocals.size())
                fail();
            return state.functionLocals[size_t(state.currentFunction)];
        }
        if (state.currentEvent != -1) {
            if (uint32_t(state.currentEvent) >= state.eventLocals.size())
                fail();
            return state.eventLocals[size_t(state.currentEvent)];
        }
        if (state.currentState >= state.stateLocals.size())
            fail();
        return state.stateLocals[state.currentState];
    };
    auto mainloop = [&]() {
        if (state.currentState >= script.states.size())
            fail();
        return script.states[state.currentState].mainloop;
    };
    auto popFrame = [&]() {
        if (state.frames.empty())
            fail();
        const ScriptFrame frame = state.frames.back();
        state.frames.pop_back();
        pc = frame.programCounter;
        state.delay = frame.delay;
        state.currentEvent = frame.event;
        state.currentFunction = frame.function;
    };
    // Integer operator on two words; the result replaces the left operand's
    // first word and the right operand is popped.
    auto binary = [&](auto op, bool leftConverts, bool rightConverts) {
        need(2);
        ScriptValue& left = stack[stack.Size() - 2];
        const ScriptValue& right = stack.Top();
        const int32_t a = leftConverts ? SCRIPTVALUE_GetInt(left) : SCRIPTVALUE_GetWord(left);
        const int32_t b = rightConverts ? SCRIPTVALUE_GetInt(right) : SCRIPTVALUE_GetWord(right);
        SCRIPTVALUE_SetWord(left, op(a, b));
        stack.Pop();
    };
    auto divisor = [&](int32_t b) {
        if (b == 0) {
            state.programCounter = pc;
            SCRIPTINTERPRETER_DivisionByZero(Lang::tickName, Lang::ScriptName(script, object), script, state);
        }
    };
    auto divide = [&](int32_t a, int32_t b) {
        divisor(b);
        return b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
    };
    auto remainder = [&](int32_t a, int32_t b) {
        divisor(b);
        return b == -1 ? 0 : a % b;
    };
    // Headers 33 to 40 and 41 to 48: the operation on a variable or local.
    auto assign = [&](ScriptValueList& list, uint8_t operation) {
        const uint32_t index = u32();
        if (index >= list.Size())
            fail();
        ScriptValue& slot = list[index];
        const int32_t a = SCRIPTVALUE_GetWord(slot);
        if (operation >= 6) {
            SCRIPTVALUE_SetWord(slot, int32_t(uint32_t(a) + (operation == 6 ? 1u : 0xFFFFFFFFu)));
            return;
        }
        need(1);
        const int32_t b = SCRIPTVALUE_GetWord(stack.Top());
        int32_t result = b;
        switch (operation) {
        case 1: result = int32_t(uint32_t(a) + uint32_t(b)); break;
        case 2: result = int32_t(uint32_t(a) - uint32_t(b)); break;
        case 3: result = int32_t(uint32_t(a) * uint32_t(b)); break;
        case 4: result = divide(a, b); break;
        case 5: result = remainder(a, b); break;
        default: break;
        }
        SCRIPTVALUE_SetWord(slot, result);
        stack.Pop();
    };

    for (;;) {
        if (executed++ == SCRIPTINTERPRETER_MAX_HEADERS)
            looping();
        if (pc >= size)
            fail();
        const uint8_t header = code[pc++];
        switch (header) {
        case SCRIPT_OP_COMMAND: {
            if (size - pc < 2)
                fail();
            const int32_t index = int16_t(BYTEORDER_ReadU16(code + pc));
            state.programCounter = pc + 2;
            Lang::RunCommand(index, script, state, object);
            if (Lang::stopsWhenRemoved && object && (object->flags & OBJECT_FLAG_REMOVED))
                return;
            pc = state.programCounter;
            if (state.delay) {
                --state.delay;
                return;
            }
            break;
        }
        case SCRIPT_OP_END_EVENT:
            popFrame();
            if (state.returnAfterEvent) {
                state.returnAfterEvent = 0;
                state.programCounter = pc;
                return;
            }
            if (state.delay) {
                --state.delay;
                state.programCounter = pc;
                return;
            }
            break;
        case SCRIPT_OP_CALL: {
            if (state.frames.size() >= SCRIPTSTATE_MAX_FRAMES)
                looping();
            const uint32_t at = pc;
            const uint32_t index = u32();
            if (index >= script.functions.size() || index >= state.functionLocals.size())
                fail();
            const ScriptFunctionDef& function = script.functions[index];
            ScriptValueList& arguments = state.functionLocals[index];
            const uint32_t count = uint32_t(function.parameters.size());
            if (count > arguments.Size())
                fail();
            need(count);
            state.frames.push_back({at, state.delay, state.currentEvent, state.currentFunction});
            state.currentFunction = int32_t(index);
            pc = function.code;
            state.delay = 0;
            for (uint32_t i = count; i-- > 0;) {
                SCRIPTVALUE_Copy(arguments[i], stack.Top());
                stack.Pop();
            }
            break;
        }
        case SCRIPT_OP_RETURN:
            popFrame();
            pc += 4;
            if (state.delay) {
                --state.delay;
                state.programCounter = pc;
                return;
            }
            break;
        case SCRIPT_OP_END_ONENTER:
            pc = mainloop();
            break;
        case SCRIPT_OP_END_MAINLOOP:
            state.programCounter = mainloop();
            return;
        case SCRIPT_OP_END_ONEXIT: {
            if (state.pendingState < 0 || size_t(state.pendingState) >= script.states.size())
                fail();
            const ScriptStateDef& next = script.states[size_t(state.pendingState)];
            pc = next.onenter != SCRIPT_CODE_ABSENT ? next.onenter : next.mainloop;
            state.currentState = uint32_t(state.pendingState);
            state.pendingState = -1;
            break;
        }
        case SCRIPT_OP_LOGICAL_OR:
            binary([](int32_t a, int32_t b) { return int32_t(a != 0 || b != 0); }, Lang::orConverts, Lang::orConverts);
            break;
        case SCRIPT_OP_LOGICAL_AND:
            binary([](int32_t a, int32_t b) { return int32_t(a != 0 && b != 0); }, Lang::andConverts,
                   Lang::andConverts);
            break;
        case SCRIPT_OP_BIT_OR:
            binary([](int32_t a, int32_t b) { return a | b; }, false, false);
            break;
        case SCRIPT_OP_BIT_XOR:
            binary([](int32_t a, int32_t b) { return a ^ b; }, false, false);
            break;
        case SCRIPT_OP_BIT_AND:
            binary([](int32_t a, int32_t b) { return a & b; }, false, false);
            break;
        case SCRIPT_OP_EQUAL:
            binary([](int32_t a, int32_t b) { return int32_t(a == b); }, Lang::equalConverts, Lang::equalConverts);
            break;
        case SCRIPT_OP_NOT_EQUAL:
            binary([](int32_t a, int32_t b) { return int32_t(a != b); }, false, false);
            break;
        case SCRIPT_OP_LESS:
            binary([](int32_t a, int32_t b) { return int32_t(a < b); }, false, false);
            break;
        case SCRIPT_OP_GREATER:
            binary([](int32_t a, int32_t b) { return int32_t(a > b); }, false, false);
            break;
        case SCRIPT_OP_LESS_EQUAL:
            binary([](int32_t a, int32_t b) { return int32_t(a <= b); }, Lang::lessEqualConverts,
                   Lang::lessEqualConverts);
            break;
        case SCRIPT_OP_GREATER_EQUAL:
            binary([](int32_t a, int32_t b) { return int32_t(a >= b); }, Lang::greaterEqualConverts,
                   Lang::greaterEqualConverts);
            break;
        case SCRIPT_OP_ADD:
            binary([](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }, false, false);
            break;
        case SCRIPT_OP_SUBTRACT:
            binary([](int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }, false, false);
            break;
        case SCRIPT_OP_MULTIPLY:
            binary([](int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }, false, false);
            break;
        case SCRIPT_OP_DIVIDE:
            binary(divide, false, false);
            break;
        case SCRIPT_OP_REMAINDER:
            binary(remainder, false, false);
            break;
        case SCRIPT_OP_PUSH_BOOL: {
            if (pc >= size)
                fail();
            const int32_t value = code[pc++] != 0;
            ScriptValue& v = push();
            v.type = SCRIPT_TYPE_BOOL;
            SCRIPTVALUE_SetWord(v, value);
            break;
        }
        case SCRIPT_OP_PUSH_INT: {
            const int32_t value = int32_t(u32());
            ScriptValue& v = push();
            v.type = SCRIPT_TYPE_INT;
            SCRIPTVALUE_SetWord(v, value);
            break;
        }
        case SCRIPT_OP_PUSH_FLOAT: {
            const float value = float(int32_t(u32()));
            ScriptValue& v = push();
            v.type = SCRIPT_TYPE_FLOAT;
            memcpy(v.payload, &value, sizeof(value));
            break;
        }
        case SCRIPT_OP_PUSH_STRING: {
            ScriptValue value;
            value.type = SCRIPT_TYPE_STRING;
            SCRIPTINTERPRETER_ReadString(script, value.payload, pc, Lang::readerName, Lang::tickName);
            memcpy(&push(), &value, sizeof(value));
            break;
        }
        case SCRIPT_OP_PUSH_VARIABLE: {
            const uint32_t index = u32();
            if (index >= state.variables.Size())
                fail();
            ScriptValue& v = push();
            SCRIPTVALUE_Copy(v, state.variables[index]);
            break;
        }
        case SCRIPT_OP_PUSH_LOCAL: {
            const uint32_t index = u32();
            ScriptValueList& list = locals();
            if (index >= list.Size())
                fail();
            ScriptValue& v = push();
            SCRIPTVALUE_Copy(v, list[index]);
            break;
        }
        case SCRIPT_OP_POP:
            need(1);
            stack.Pop();
            break;
        case SCRIPT_OP_JUMP_IF_FALSE: {
            need(1);
            const uint32_t target = u32();
            if (stack.Top().payload[0] == 0)
                pc = target;
            stack.Pop();
            break;
        }
        case SCRIPT_OP_JUMP:
            pc = u32();
            break;
        case SCRIPT_OP_SWITCH: {
            need(1);
            const uint32_t count = u32();
            if (uint64_t(count) * 8 > uint64_t(size - pc))
                fail();
            const int32_t value = SCRIPTVALUE_GetWord(stack.Top());
            const uint8_t* pair = code + pc;
            pc += count * 8;
            for (uint32_t i = 0; i < count; ++i, pair += 8) {
                if (int32_t(BYTEORDER_ReadU32(pair)) == value) {
                    stack.Pop();
                    pc = BYTEORDER_ReadU32(pair + 4);
                    break;
                }
            }
            break;
        }
        default:
            if (header >= SCRIPT_OP_ASSIGN_VARIABLE && header < SCRIPT_OP_ASSIGN_LOCAL)
                assign(state.variables, uint8_t(header - SCRIPT_OP_ASSIGN_VARIABLE));
            else if (header >= SCRIPT_OP_ASSIGN_LOCAL && header <= SCRIPT_OP_LAST)
                assign(locals(), uint8_t(header - SCRIPT_OP_ASSIGN_LOCAL));
            else
                fail();
            break;
        }
    }
}
