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

// The headers the last finished run on this thread executed (a run that
// ended by an error included).
uint32_t SCRIPTINTERPRETER_GetLastRunHeaders();
void scriptinterpreter_SetLastRunHeaders(uint32_t headers);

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

    // One label per header; each header's code ends by going straight on to
    // the next header's label.
    static const void* const dispatch[256] = {
        &&op_command, &&op_endEvent, &&op_call, &&op_ret, &&op_endOnEnter, &&op_endMainloop, &&op_endOnExit,
        &&op_logicalOr, &&op_logicalAnd, &&op_bitOr, &&op_bitXor, &&op_bitAnd, &&op_equal, &&op_notEqual, &&op_less,
        &&op_greater, &&op_lessEqual, &&op_greaterEqual, &&op_add, &&op_subtract, &&op_multiply, &&op_divide,
        &&op_remainder, &&op_pushBool, &&op_pushInt, &&op_pushFloat, &&op_pushString, &&op_pushVariable,
        &&op_pushLocal, &&op_pop, &&op_jumpIfFalse, &&op_jump, &&op_switchTable, &&op_variable, &&op_variable,
        &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_local,
        &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&bad, &&bad, &&bad,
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
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad
    };

    // The code as a pointer to the next header; every target is checked
    // against the code's size before it is taken.
    const uint8_t* const code = script.code.get();
    const uint32_t size = code ? script.size : 0;
    const uint8_t* const end = code + size;
    const uint8_t* ip = code + (state.programCounter < size ? state.programCounter : size);
    bool badStart = state.programCounter >= size;
    struct HeaderCount {
        uint32_t executed = 0;
        ~HeaderCount() { scriptinterpreter_SetLastRunHeaders(executed); }
    } count;

    // The value stack, the variables and the locals of the current scope are
    // held in locals while headers run; the state's own lists are brought up
    // to date before anything that may read or change them (commands, calls,
    // errors) and read again after it.
    ScriptValueList& stack = state.stack;
    ScriptValue* bottom;
    ScriptValue* top;   // one past the top value
    ScriptValue* limit; // where the stack must grow (or has reached its limit)
    ScriptValue* variables;
    uint32_t variableCount;
    ScriptValue* locals = nullptr;
    uint32_t localCount = 0;
    int32_t a, b;
    uint8_t operation;
    ScriptValue* slot;

    auto store = [&]() {
        stack.SetSize(uint32_t(top - bottom));
        state.programCounter = uint32_t(ip - code);
    };
    auto reload = [&]() {
        bottom = stack.Data();
        top = bottom + stack.Size();
        limit = bottom + (stack.Capacity() < SCRIPTSTATE_MAX_STACK ? stack.Capacity() : SCRIPTSTATE_MAX_STACK);
        variables = state.variables.Data();
        variableCount = state.variables.Size();
    };
    // The locals of the current scope: the function's, else the global
    // event's, else the state's; none when the index is outside the lists.
    auto scope = [&]() {
        ScriptValueList* list = nullptr;
        if (state.currentFunction != -1) {
            if (uint32_t(state.currentFunction) < state.functionLocals.size())
                list = &state.functionLocals[size_t(state.currentFunction)];
        } else if (state.currentEvent != -1) {
            if (uint32_t(state.currentEvent) < state.eventLocals.size())
                list = &state.eventLocals[size_t(state.currentEvent)];
        } else if (state.currentState < state.stateLocals.size()) {
            list = &state.stateLocals[state.currentState];
        }
        locals = list ? list->Data() : nullptr;
        localCount = list ? list->Size() : 0;
    };

#define SCRIPT_NEXT()                                                                                                  \
    do {                                                                                                               \
        if (count.executed++ == SCRIPTINTERPRETER_MAX_HEADERS) [[unlikely]]                                            \
            goto looping;                                                                                              \
        if (ip >= end) [[unlikely]]                                                                                    \
            goto bad;                                                                                                  \
        goto* dispatch[*ip++];                                                                                         \
    } while (0)
// A 32-bit operand into the variable.
#define SCRIPT_OPERAND(into)                                                                                           \
    do {                                                                                                               \
        if (end - ip < 4) [[unlikely]]                                                                                 \
            goto bad;                                                                                                  \
        into = BYTEORDER_ReadU32(ip);                                                                                  \
        ip += 4;                                                                                                       \
    } while (0)
// A code offset into the variable: bad when it lies outside the code.
#define SCRIPT_TARGET(into)                                                                                            \
    do {                                                                                                               \
        uint32_t target_;                                                                                              \
        SCRIPT_OPERAND(target_);                                                                                       \
        if (target_ >= size) [[unlikely]]                                                                              \
            goto bad;                                                                                                  \
        into = code + target_;                                                                                         \
    } while (0)
#define SCRIPT_GOTO(offset)                                                                                            \
    do {                                                                                                               \
        const uint32_t offset_ = (offset);                                                                             \
        if (offset_ >= size) [[unlikely]]                                                                              \
            goto bad;                                                                                                  \
        ip = code + offset_;                                                                                           \
    } while (0)
#define SCRIPT_NEED(n)                                                                                                 \
    do {                                                                                                               \
        if (uint32_t(top - bottom) < uint32_t(n)) [[unlikely]]                                                         \
            goto bad;                                                                                                  \
    } while (0)
// Room for one more value on the stack.
#define SCRIPT_ROOM()                                                                                                  \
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
// A wait left in the delay ends the run.
#define SCRIPT_YIELD()                                                                                                 \
    do {                                                                                                               \
        if (state.delay) {                                                                                             \
            --state.delay;                                                                                             \
            store();                                                                                                   \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)
// Two-operand operators: the result replaces the left operand's first word
// and the right operand is popped.
#define SCRIPT_BINARY(converts, expression)                                                                            \
    do {                                                                                                               \
        SCRIPT_NEED(2);                                                                                                \
        a = (converts) ? SCRIPTVALUE_GetInt(top[-2]) : SCRIPTVALUE_GetWord(top[-2]);                                   \
        b = (converts) ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);                                   \
        SCRIPTVALUE_SetWord(top[-2], (expression));                                                                    \
        --top;                                                                                                         \
        SCRIPT_NEXT();                                                                                                 \
    } while (0)
// Back to the frame below: program counter, delay, event and function.
#define SCRIPT_POP_FRAME(skip)                                                                                         \
    do {                                                                                                               \
        if (state.frames.empty()) [[unlikely]]                                                                         \
            goto bad;                                                                                                  \
        const ScriptFrame frame = state.frames.back();                                                                 \
        state.frames.pop_back();                                                                                       \
        state.delay = frame.delay;                                                                                     \
        state.currentEvent = frame.event;                                                                              \
        state.currentFunction = frame.function;                                                                        \
        scope();                                                                                                       \
        SCRIPT_GOTO(frame.programCounter + (skip));                                                                    \
    } while (0)

    reload();
    scope();
    if (badStart)
        goto bad;
    SCRIPT_NEXT();

op_command: {
    if (end - ip < 2) [[unlikely]]
        goto bad;
    const int32_t index = int16_t(BYTEORDER_ReadU16(ip));
    ip += 2;
    store();
    Lang::RunCommand(index, script, state, object);
    if (Lang::stopsWhenRemoved && object && (object->flags & OBJECT_FLAG_REMOVED))
        return;
    reload();
    scope();
    // The command may have moved the program counter (a state change).
    badStart = state.programCounter >= size;
    ip = code + (badStart ? size : state.programCounter);
    SCRIPT_YIELD();
    if (badStart)
        goto bad;
    SCRIPT_NEXT();
}
op_endEvent:
    SCRIPT_POP_FRAME(0);
    if (state.returnAfterEvent) {
        state.returnAfterEvent = 0;
        store();
        return;
    }
    SCRIPT_YIELD();
    SCRIPT_NEXT();
op_call: {
    if (state.frames.size() >= SCRIPTSTATE_MAX_FRAMES) [[unlikely]]
        goto looping;
    const uint32_t at = uint32_t(ip - code);
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= script.functions.size() || index >= state.functionLocals.size()) [[unlikely]]
        goto bad;
    const ScriptFunctionDef& function = script.functions[index];
    ScriptValueList& arguments = state.functionLocals[index];
    const uint32_t n = uint32_t(function.parameters.size());
    if (n > arguments.Size()) [[unlikely]]
        goto bad;
    SCRIPT_NEED(n);
    if (function.code >= size) [[unlikely]]
        goto bad;
    state.frames.push_back({at, state.delay, state.currentEvent, state.currentFunction});
    state.currentFunction = int32_t(index);
    ip = code + function.code;
    state.delay = 0;
    for (uint32_t i = n; i-- > 0;)
        SCRIPTVALUE_Copy(arguments[i], *--top);
    scope();
    SCRIPT_NEXT();
}
op_ret:
    SCRIPT_POP_FRAME(4);
    SCRIPT_YIELD();
    SCRIPT_NEXT();
op_endOnEnter:
    if (state.currentState >= script.states.size()) [[unlikely]]
        goto bad;
    SCRIPT_GOTO(script.states[state.currentState].mainloop);
    SCRIPT_NEXT();
op_endMainloop:
    if (state.currentState >= script.states.size()) [[unlikely]]
        goto bad;
    SCRIPT_GOTO(script.states[state.currentState].mainloop);
    store();
    return;
op_endOnExit: {
    if (state.pendingState < 0 || size_t(state.pendingState) >= script.states.size()) [[unlikely]]
        goto bad;
    const ScriptStateDef& next = script.states[size_t(state.pendingState)];
    state.currentState = uint32_t(state.pendingState);
    state.pendingState = -1;
    scope();
    SCRIPT_GOTO(next.onenter != SCRIPT_CODE_ABSENT ? next.onenter : next.mainloop);
    SCRIPT_NEXT();
}
op_logicalOr:
    SCRIPT_BINARY(Lang::orConverts, int32_t(a != 0 || b != 0));
op_logicalAnd:
    SCRIPT_BINARY(Lang::andConverts, int32_t(a != 0 && b != 0));
op_bitOr:
    SCRIPT_BINARY(false, a | b);
op_bitXor:
    SCRIPT_BINARY(false, a ^ b);
op_bitAnd:
    SCRIPT_BINARY(false, a & b);
op_equal:
    SCRIPT_BINARY(Lang::equalConverts, int32_t(a == b));
op_notEqual:
    SCRIPT_BINARY(false, int32_t(a != b));
op_less:
    SCRIPT_BINARY(false, int32_t(a < b));
op_greater:
    SCRIPT_BINARY(false, int32_t(a > b));
op_lessEqual:
    SCRIPT_BINARY(Lang::lessEqualConverts, int32_t(a <= b));
op_greaterEqual:
    SCRIPT_BINARY(Lang::greaterEqualConverts, int32_t(a >= b));
op_add:
    SCRIPT_BINARY(false, int32_t(uint32_t(a) + uint32_t(b)));
op_subtract:
    SCRIPT_BINARY(false, int32_t(uint32_t(a) - uint32_t(b)));
op_multiply:
    SCRIPT_BINARY(false, int32_t(uint32_t(a) * uint32_t(b)));
op_divide:
    SCRIPT_NEED(2);
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    SCRIPT_BINARY(false, b == -1 ? int32_t(0u - uint32_t(a)) : a / b);
op_remainder:
    SCRIPT_NEED(2);
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    SCRIPT_BINARY(false, b == -1 ? 0 : a % b);
op_pushBool: {
    if (ip >= end) [[unlikely]]
        goto bad;
    const int32_t value = *ip++ != 0;
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_BOOL;
    SCRIPTVALUE_SetWord(*top++, value);
    SCRIPT_NEXT();
}
op_pushInt: {
    uint32_t value;
    SCRIPT_OPERAND(value);
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, int32_t(value));
    SCRIPT_NEXT();
}
op_pushFloat: {
    uint32_t value;
    SCRIPT_OPERAND(value);
    const float f = float(int32_t(value));
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_FLOAT;
    memcpy((top++)->payload, &f, sizeof(f));
    SCRIPT_NEXT();
}
op_pushString: {
    ScriptValue value;
    value.type = SCRIPT_TYPE_STRING;
    store();
    uint32_t at = uint32_t(ip - code);
    SCRIPTINTERPRETER_ReadString(script, value.payload, at, Lang::readerName, Lang::tickName);
    ip = code + at;
    SCRIPT_ROOM();
    memcpy(top++, &value, sizeof(value));
    SCRIPT_NEXT();
}
op_pushVariable: {
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= variableCount) [[unlikely]]
        goto bad;
    SCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, variables[index]);
    SCRIPT_NEXT();
}
op_pushLocal: {
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= localCount) [[unlikely]]
        goto bad;
    SCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, locals[index]);
    SCRIPT_NEXT();
}
op_pop:
    SCRIPT_NEED(1);
    --top;
    SCRIPT_NEXT();
op_jumpIfFalse: {
    SCRIPT_NEED(1);
    const uint8_t* target;
    SCRIPT_TARGET(target);
    if ((--top)->payload[0] == 0)
        ip = target;
    SCRIPT_NEXT();
}
op_jump:
    SCRIPT_TARGET(ip);
    SCRIPT_NEXT();
op_switchTable: {
    SCRIPT_NEED(1);
    uint32_t n;
    SCRIPT_OPERAND(n);
    if (uint64_t(n) * 8 > uint64_t(end - ip)) [[unlikely]]
        goto bad;
    const int32_t value = SCRIPTVALUE_GetWord(top[-1]);
    const uint8_t* pair = ip;
    ip += size_t(n) * 8;
    for (uint32_t i = 0; i < n; ++i, pair += 8) {
        if (int32_t(BYTEORDER_ReadU32(pair)) == value) {
            --top;
            SCRIPT_GOTO(BYTEORDER_ReadU32(pair + 4));
            break;
        }
    }
    SCRIPT_NEXT();
}
op_variable:
op_local: {
    // Headers 33 to 40 on a variable, 41 to 48 on a local: = += -= *= /=
    // %= ++ --.
    const uint8_t header = ip[-1];
    const bool onVariable = header < SCRIPT_OP_ASSIGN_LOCAL;
    operation = uint8_t(header - (onVariable ? SCRIPT_OP_ASSIGN_VARIABLE : SCRIPT_OP_ASSIGN_LOCAL));
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= (onVariable ? variableCount : localCount)) [[unlikely]]
        goto bad;
    slot = onVariable ? &variables[index] : &locals[index];
    a = SCRIPTVALUE_GetWord(*slot);
    if (operation >= 6) {
        SCRIPTVALUE_SetWord(*slot, int32_t(uint32_t(a) + (operation == 6 ? 1u : 0xFFFFFFFFu)));
        SCRIPT_NEXT();
    }
    SCRIPT_NEED(1);
    b = SCRIPTVALUE_GetWord(top[-1]);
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
    SCRIPT_NEXT();
}

bad:
    store();
    SCRIPTINTERPRETER_ParsingError(Lang::tickName);
looping:
    store();
    SCRIPTINTERPRETER_InfiniteLoop(Lang::tickName, Lang::ScriptName(script, object), script, state);
divisionByZero:
    store();
    SCRIPTINTERPRETER_DivisionByZero(Lang::tickName, Lang::ScriptName(script, object), script, state);

#undef SCRIPT_NEXT
#undef SCRIPT_OPERAND
#undef SCRIPT_NEED
#undef SCRIPT_ROOM
#undef SCRIPT_YIELD
#undef SCRIPT_BINARY
#undef SCRIPT_POP_FRAME
#undef SCRIPT_TARGET
#undef SCRIPT_GOTO
}
