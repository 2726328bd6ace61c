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
//
// Underneath, SCRIPTINTERPRETER_Execute runs any bytecode of this family
// over a machine, which says what differs between the state scripts and the
// map script (whose headers are numbered otherwise and whose calls live in
// its running records). A machine is a class of this shape:
//   static constexpr uint8_t Step(uint8_t header);
//       the single step of a header byte in its numbering: the state
//       scripts' header of the same meaning, SCRIPTSTEP_OWN_HEADER for the
//       language's own header, SCRIPTSTEP_NO_HEADER for any other byte;
//   static constexpr bool orConverts ... greaterEqualConverts; // as above
//   static constexpr bool orMakesInt;         // || leaves an int value
//   static constexpr bool popsEmptyStack;     // a pop on no values does nothing
//   static constexpr bool checksUntakenJumps; // jump if false checks its target either way
//   static constexpr bool checksDepthFirst;   // a call is counted before its operand is read
//   static constexpr bool recordsHeaders;     // SCRIPTINTERPRETER_GetLastRunHeaders tells of its runs
//   static constexpr const char* tickName, * readerName;
//   uint32_t& ProgramCounter();
//   ScriptValueList* Locals();                // the running scope's, null for none
//   void RunCommand(int32_t index, const ScriptRecord& script);
//   void RunOwnHeader(const ScriptRecord& script, uint32_t& pc); // pc just past the header
//   bool Stopped();          // after a command or own header: the run ends, Execute returns true
//   bool Waits();            // after a command: a wait ends the run (and counts one tick)
//   bool WaitsAfterReturn(); // the same after a return
//   bool CallsFull();
//   void Call(uint32_t at, uint32_t index);   // at: the call's operand
//   ScriptReturnKind Return(uint32_t& back);  // back: the caller's call operand
//   void Finish();           // a return that emptied the calls
//   [[noreturn]] void Looping(const ScriptRecord& script);
//   [[noreturn]] void DivisionByZero(const ScriptRecord& script);
#pragma once

#include "core/byte_order.h"
#include "compiler/script_bytecode.h"
#include "game/script/script_state.h"
#include "game/world/object.h"

#include <cstdint>
#include <vector>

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

// The headers the last finished state-script run on this thread executed
// (a run that ended by an error included).
uint32_t SCRIPTINTERPRETER_GetLastRunHeaders();
void scriptinterpreter_SetLastRunHeaders(uint32_t headers);

// The decoded form of a script's code: per code byte the step that starts
// there. A step is the header itself (0 to 48; 49 for any byte that is no
// header) or a fused step that does the work of a run of headers in one go
// and counts them all: the kinds below plus the operator's header less 7
// (or the assignment's operation 0 to 5). A fused step whose headers would
// pass the 4096-header limit, or whose values or locals are not all there,
// runs its first header alone instead, so that scripts behave and fail at
// the same header either way.
enum ScriptStepKind : uint8_t {
    SCRIPTSTEP_NO_HEADER = 49,
    SCRIPTSTEP_OWN_HEADER = 50,      // the language's own header, a string operand
    SCRIPTSTEP_CONST_OPERATOR = 64,  // push int c; operator
    SCRIPTSTEP_LOCAL_OPERATOR = 80,  // push local i; push int c; operator
    SCRIPTSTEP_LOCAL_TEST = 96,      // push local i; push int c; operator; jump if false
    SCRIPTSTEP_TEST = 112,           // operator; jump if false
    SCRIPTSTEP_CONST_LOCAL = 128,    // push int c; an assignment to a local
    SCRIPTSTEP_CONST_VARIABLE = 136, // push int c; an assignment to a variable
    SCRIPTSTEP_PUSH_INTS = 144,      // push int c; push int i
    SCRIPTSTEP_PUSH_INTS_COMMAND,    // push int c; push int i; command
    SCRIPTSTEP_PUSH_INT_COMMAND,     // push int c; command
    SCRIPTSTEP_STEP_LOCAL_JUMP,      // ++ or -- (constant 1 or -1) on local i; jump
    SCRIPTSTEP_STEP_VARIABLE_JUMP,   // the same on variable i
};

struct ScriptFusedStep {
    uint32_t index;   // the local or variable
    int32_t constant; // the pushed int
    uint32_t target;  // the jump's target, inside the code
};

struct ScriptPrepared {
    std::vector<uint8_t> steps;         // one more than the code: no header past its end
    std::vector<ScriptFusedStep> fused; // where steps holds a fused kind
};

// The record's prepared form, made on first use (main thread). With fuse
// false every step is a single header: for tests that hold both forms
// against each other. headerSteps gives the single step of every header
// byte (see a machine's Step); null for the state scripts' numbering.
const ScriptPrepared& SCRIPTINTERPRETER_Prepare(const ScriptRecord& script, bool fuse = true,
                                                const uint8_t* headerSteps = nullptr);

// The single step of a header of the state scripts' numbering.
constexpr uint8_t SCRIPTINTERPRETER_StateStep(uint8_t header)
{
    return header <= SCRIPT_OP_LAST ? header : uint8_t(SCRIPTSTEP_NO_HEADER);
}

// What a return found.
enum ScriptReturnKind {
    SCRIPTRETURN_GO_ON,    // back to the caller
    SCRIPTRETURN_FINISHED, // the outermost call returned
    SCRIPTRETURN_BAD,      // nothing to return to
};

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


// The machine of the state-script languages: the state's program counter,
// frames, delay, events and states.
template <class Lang> class ScriptStateMachine {
public:
    static constexpr uint8_t Step(uint8_t header) { return SCRIPTINTERPRETER_StateStep(header); }
    static constexpr bool orConverts = Lang::orConverts;
    static constexpr bool andConverts = Lang::andConverts;
    static constexpr bool equalConverts = Lang::equalConverts;
    static constexpr bool lessEqualConverts = Lang::lessEqualConverts;
    static constexpr bool greaterEqualConverts = Lang::greaterEqualConverts;
    static constexpr bool orMakesInt = false;
    static constexpr bool popsEmptyStack = false;
    static constexpr bool checksUntakenJumps = true;
    static constexpr bool checksDepthFirst = true;
    static constexpr bool recordsHeaders = true;
    static constexpr const char* tickName = Lang::tickName;
    static constexpr const char* readerName = Lang::readerName;

    ScriptStateMachine(ScriptState& state, CObject* object) : m_state(state), m_object(object) {}

    uint32_t& ProgramCounter() { return m_state.programCounter; }
    // The function's locals, else the global event's, else the state's; none
    // when the index is outside the lists.
    ScriptValueList* Locals()
    {
        ScriptState& state = m_state;
        if (state.currentFunction != -1)
            return uint32_t(state.currentFunction) < state.functionLocals.size()
                       ? &state.functionLocals[size_t(state.currentFunction)]
                       : nullptr;
        if (state.currentEvent != -1)
            return uint32_t(state.currentEvent) < state.eventLocals.size()
                       ? &state.eventLocals[size_t(state.currentEvent)]
                       : nullptr;
        return state.currentState < state.stateLocals.size() ? &state.stateLocals[state.currentState] : nullptr;
    }
    void RunCommand(int32_t index, const ScriptRecord& script) { Lang::RunCommand(index, script, m_state, m_object); }
    void RunOwnHeader(const ScriptRecord&, uint32_t&) {}
    bool Stopped() const { return Lang::stopsWhenRemoved && m_object && (m_object->flags & OBJECT_FLAG_REMOVED); }
    bool Waits()
    {
        if (!m_state.delay)
            return false;
        --m_state.delay;
        return true;
    }
    bool WaitsAfterReturn() { return Waits(); }
    bool CallsFull() const { return m_state.frames.size() >= SCRIPTSTATE_MAX_FRAMES; }
    void Call(uint32_t at, uint32_t index)
    {
        ScriptState& state = m_state;
        state.frames.push_back({at, state.delay, state.currentEvent, state.currentFunction});
        state.currentFunction = int32_t(index);
        state.delay = 0;
    }
    // Back to the frame below: program counter, delay, event and function.
    ScriptReturnKind Return(uint32_t& back)
    {
        ScriptState& state = m_state;
        if (state.frames.empty()) [[unlikely]]
            return SCRIPTRETURN_BAD;
        const ScriptFrame frame = state.frames.back();
        state.frames.pop_back();
        state.delay = frame.delay;
        state.currentEvent = frame.event;
        state.currentFunction = frame.function;
        back = frame.programCounter;
        return SCRIPTRETURN_GO_ON;
    }
    void Finish() {}
    [[noreturn]] void Looping(const ScriptRecord& script)
    {
        SCRIPTINTERPRETER_InfiniteLoop(tickName, Lang::ScriptName(script, m_object), script, m_state);
    }
    [[noreturn]] void DivisionByZero(const ScriptRecord& script)
    {
        SCRIPTINTERPRETER_DivisionByZero(tickName, Lang::ScriptName(script, m_object), script, m_state);
    }

private:
    ScriptState& m_state;
    CObject* m_object;
};

// Whether the language reads the operands of operator header H through
// SCRIPTVALUE_GetInt.
template <class Lang, int H> constexpr bool scriptinterpreter_Converts()
{
    return (H == SCRIPT_OP_LOGICAL_OR && Lang::orConverts) || (H == SCRIPT_OP_LOGICAL_AND && Lang::andConverts) ||
           (H == SCRIPT_OP_EQUAL && Lang::equalConverts) || (H == SCRIPT_OP_LESS_EQUAL && Lang::lessEqualConverts) ||
           (H == SCRIPT_OP_GREATER_EQUAL && Lang::greaterEqualConverts);
}

// Operator header H on two words; a divisor of 0 never gets here.
template <int H> inline int32_t scriptinterpreter_Operate(int32_t a, int32_t b)
{
    if constexpr (H == SCRIPT_OP_LOGICAL_OR)
        return int32_t(a != 0 || b != 0);
    else if constexpr (H == SCRIPT_OP_LOGICAL_AND)
        return int32_t(a != 0 && b != 0);
    else if constexpr (H == SCRIPT_OP_BIT_OR)
        return a | b;
    else if constexpr (H == SCRIPT_OP_BIT_XOR)
        return a ^ b;
    else if constexpr (H == SCRIPT_OP_BIT_AND)
        return a & b;
    else if constexpr (H == SCRIPT_OP_EQUAL)
        return int32_t(a == b);
    else if constexpr (H == SCRIPT_OP_NOT_EQUAL)
        return int32_t(a != b);
    else if constexpr (H == SCRIPT_OP_LESS)
        return int32_t(a < b);
    else if constexpr (H == SCRIPT_OP_GREATER)
        return int32_t(a > b);
    else if constexpr (H == SCRIPT_OP_LESS_EQUAL)
        return int32_t(a <= b);
    else if constexpr (H == SCRIPT_OP_GREATER_EQUAL)
        return int32_t(a >= b);
    else if constexpr (H == SCRIPT_OP_ADD)
        return int32_t(uint32_t(a) + uint32_t(b));
    else if constexpr (H == SCRIPT_OP_SUBTRACT)
        return int32_t(uint32_t(a) - uint32_t(b));
    else if constexpr (H == SCRIPT_OP_MULTIPLY)
        return int32_t(uint32_t(a) * uint32_t(b));
    else if constexpr (H == SCRIPT_OP_DIVIDE)
        return b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
    else
        return b == -1 ? 0 : a % b;
}

// The assignments 0 to 5 (= += -= *= /= %=); a divisor of 0 never gets here.
template <int Operation> inline int32_t scriptinterpreter_Assign(int32_t a, int32_t b)
{
    if constexpr (Operation == 0)
        return b;
    else if constexpr (Operation == 1)
        return int32_t(uint32_t(a) + uint32_t(b));
    else if constexpr (Operation == 2)
        return int32_t(uint32_t(a) - uint32_t(b));
    else if constexpr (Operation == 3)
        return int32_t(uint32_t(a) * uint32_t(b));
    else if constexpr (Operation == 4)
        return b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
    else
        return b == -1 ? 0 : a % b;
}

// The single step of every byte of a machine's header numbering.
template <class Machine> struct ScriptHeaderSteps {
    uint8_t step[256];
    constexpr ScriptHeaderSteps() : step()
    {
        for (int h = 0; h < 256; ++h)
            step[h] = Machine::Step(uint8_t(h));
    }
};
template <class Machine> inline constexpr ScriptHeaderSteps<Machine> scriptinterpreter_headerSteps{};

// Runs from the machine's program counter until a header ends the run;
// true when the machine stopped (see Stopped and Return), false when it
// waits or left the code to be run again.
template <class Machine> bool SCRIPTINTERPRETER_Execute(const ScriptRecord& script, ScriptState& state, Machine& machine)
{
    // One label per step; each step's code ends by going straight on to the
    // next step's label. The code as a pointer to the next header; every
    // target is checked against the code's size before it is taken.
    static const void* const steps[256] = {
        &&op_command, &&op_endEvent, &&op_call, &&op_ret, &&op_endOnEnter, &&op_endMainloop, &&op_endOnExit,
        &&op_logicalOr, &&op_logicalAnd, &&op_bitOr, &&op_bitXor, &&op_bitAnd, &&op_equal, &&op_notEqual, &&op_less,
        &&op_greater, &&op_lessEqual, &&op_greaterEqual, &&op_add, &&op_subtract, &&op_multiply, &&op_divide,
        &&op_remainder, &&op_pushBool, &&op_pushInt, &&op_pushFloat, &&op_pushString, &&op_pushVariable,
        &&op_pushLocal, &&op_pop, &&op_jumpIfFalse, &&op_jump, &&op_switchTable, &&op_variable, &&op_variable,
        &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_variable, &&op_local,
        &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&op_local, &&bad, &&op_own, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&fuse_const_7,
        &&fuse_const_8, &&fuse_const_9, &&fuse_const_10, &&fuse_const_11, &&fuse_const_12, &&fuse_const_13,
        &&fuse_const_14, &&fuse_const_15, &&fuse_const_16, &&fuse_const_17, &&fuse_const_18, &&fuse_const_19,
        &&fuse_const_20, &&fuse_const_21, &&fuse_const_22, &&fuse_local_7, &&fuse_local_8, &&fuse_local_9,
        &&fuse_local_10, &&fuse_local_11, &&fuse_local_12, &&fuse_local_13, &&fuse_local_14, &&fuse_local_15,
        &&fuse_local_16, &&fuse_local_17, &&fuse_local_18, &&fuse_local_19, &&fuse_local_20, &&fuse_local_21,
        &&fuse_local_22, &&fuse_localtest_7, &&fuse_localtest_8, &&fuse_localtest_9, &&fuse_localtest_10,
        &&fuse_localtest_11, &&fuse_localtest_12, &&fuse_localtest_13, &&fuse_localtest_14, &&fuse_localtest_15,
        &&fuse_localtest_16, &&fuse_localtest_17, &&fuse_localtest_18, &&fuse_localtest_19, &&fuse_localtest_20,
        &&fuse_localtest_21, &&fuse_localtest_22, &&fuse_test_7, &&fuse_test_8, &&fuse_test_9, &&fuse_test_10,
        &&fuse_test_11, &&fuse_test_12, &&fuse_test_13, &&fuse_test_14, &&fuse_test_15, &&fuse_test_16,
        &&fuse_test_17, &&fuse_test_18, &&fuse_test_19, &&fuse_test_20, &&fuse_test_21, &&fuse_test_22,
        &&fuse_constlocal_0, &&fuse_constlocal_1, &&fuse_constlocal_2, &&fuse_constlocal_3, &&fuse_constlocal_4,
        &&fuse_constlocal_5, &&bad, &&bad, &&fuse_constvariable_0, &&fuse_constvariable_1, &&fuse_constvariable_2,
        &&fuse_constvariable_3, &&fuse_constvariable_4, &&fuse_constvariable_5, &&bad, &&bad, &&fuse_pushInts,
        &&fuse_pushIntsCommand, &&fuse_pushIntCommand, &&fuse_stepLocalJump, &&fuse_stepVariableJump, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad,
        &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad, &&bad
    };

    const uint8_t* const code = script.code.get();
    const uint32_t size = code ? script.size : 0;
    const uint8_t* const end = code + size;
    const uint8_t* const headerSteps = scriptinterpreter_headerSteps<Machine>.step;
    const ScriptPrepared& prepared =
        script.prepared ? *script.prepared : SCRIPTINTERPRETER_Prepare(script, true, headerSteps);
    const uint8_t* const kinds = prepared.steps.data();
    const ScriptFusedStep* const fused = prepared.fused.data();
    uint32_t& programCounter = machine.ProgramCounter();
    const uint8_t* ip = code + (programCounter < size ? programCounter : size);
    bool badStart = programCounter >= size;
    struct HeaderCount {
        uint32_t executed = 0;
        ~HeaderCount()
        {
            if (Machine::recordsHeaders)
                scriptinterpreter_SetLastRunHeaders(executed);
        }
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
        programCounter = uint32_t(ip - code);
    };
    auto reload = [&]() {
        bottom = stack.Data();
        top = bottom + stack.Size();
        limit = bottom + (stack.Capacity() < SCRIPTSTATE_MAX_STACK ? stack.Capacity() : SCRIPTSTATE_MAX_STACK);
        variables = state.variables.Data();
        variableCount = state.variables.Size();
    };
    auto scope = [&]() {
        ScriptValueList* list = machine.Locals();
        locals = list ? list->Data() : nullptr;
        localCount = list ? list->Size() : 0;
    };

// The code pointer never passes the end, where the step is "no header".
#define SCRIPT_NEXT() goto* steps[kinds[ip - code]]
// The start of every single header: it counts, and the code moves past it.
#define SCRIPT_ENTER()                                                                                                 \
    do {                                                                                                               \
        if (count.executed++ == SCRIPTINTERPRETER_MAX_HEADERS) [[unlikely]]                                            \
            goto looping;                                                                                              \
        ++ip;                                                                                                          \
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
            return false;                                                                                              \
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
    reload();
    scope();
    if (badStart)
        goto bad;
    SCRIPT_NEXT();

op_command: {
    SCRIPT_ENTER();
    if (end - ip < 2) [[unlikely]]
        goto bad;
    const int32_t index = int16_t(BYTEORDER_ReadU16(ip));
    ip += 2;
    store();
    machine.RunCommand(index, script);
    if (machine.Stopped())
        return true;
    reload();
    scope();
    // The command may have moved the program counter (a state change).
    badStart = programCounter >= size;
    ip = code + (badStart ? size : programCounter);
    if (machine.Waits()) {
        store();
        return false;
    }
    if (badStart)
        goto bad;
    SCRIPT_NEXT();
}
op_own: {
    // The language's own header (the map script's face action).
    SCRIPT_ENTER();
    store();
    uint32_t at = uint32_t(ip - code);
    machine.RunOwnHeader(script, at);
    if (machine.Stopped())
        return true;
    reload();
    scope();
    ip = code + at;
    SCRIPT_NEXT();
}
op_endEvent: {
    SCRIPT_ENTER();
    uint32_t back;
    if (machine.Return(back) != SCRIPTRETURN_GO_ON) [[unlikely]]
        goto bad;
    scope();
    SCRIPT_GOTO(back);
    if (state.returnAfterEvent) {
        state.returnAfterEvent = 0;
        store();
        return false;
    }
    SCRIPT_YIELD();
    SCRIPT_NEXT();
}
op_call: {
    SCRIPT_ENTER();
    if (Machine::checksDepthFirst && machine.CallsFull()) [[unlikely]]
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
    if (!Machine::checksDepthFirst && machine.CallsFull()) [[unlikely]]
        goto looping;
    machine.Call(at, index);
    ip = code + function.code;
    for (uint32_t i = n; i-- > 0;)
        SCRIPTVALUE_Copy(arguments[i], *--top);
    scope();
    SCRIPT_NEXT();
}
op_ret: {
    SCRIPT_ENTER();
    uint32_t back;
    switch (machine.Return(back)) {
    case SCRIPTRETURN_BAD:
        goto bad;
    case SCRIPTRETURN_FINISHED:
        store();
        machine.Finish();
        return true;
    case SCRIPTRETURN_GO_ON:
        break;
    }
    scope();
    SCRIPT_GOTO(back + 4);
    if (machine.WaitsAfterReturn()) {
        store();
        return false;
    }
    SCRIPT_NEXT();
}
op_endOnEnter:
    SCRIPT_ENTER();
    if (state.currentState >= script.states.size()) [[unlikely]]
        goto bad;
    SCRIPT_GOTO(script.states[state.currentState].mainloop);
    SCRIPT_NEXT();
op_endMainloop:
    SCRIPT_ENTER();
    if (state.currentState >= script.states.size()) [[unlikely]]
        goto bad;
    SCRIPT_GOTO(script.states[state.currentState].mainloop);
    store();
    return false;
op_endOnExit: {
    SCRIPT_ENTER();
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
    SCRIPT_ENTER();
    if constexpr (Machine::orMakesInt) {
        SCRIPT_NEED(2);
        top[-2].type = SCRIPT_TYPE_INT;
    }
    SCRIPT_BINARY(Machine::orConverts, int32_t(a != 0 || b != 0));
op_logicalAnd:
    SCRIPT_ENTER();
    SCRIPT_BINARY(Machine::andConverts, int32_t(a != 0 && b != 0));
op_bitOr:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, a | b);
op_bitXor:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, a ^ b);
op_bitAnd:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, a & b);
op_equal:
    SCRIPT_ENTER();
    SCRIPT_BINARY(Machine::equalConverts, int32_t(a == b));
op_notEqual:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(a != b));
op_less:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(a < b));
op_greater:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(a > b));
op_lessEqual:
    SCRIPT_ENTER();
    SCRIPT_BINARY(Machine::lessEqualConverts, int32_t(a <= b));
op_greaterEqual:
    SCRIPT_ENTER();
    SCRIPT_BINARY(Machine::greaterEqualConverts, int32_t(a >= b));
op_add:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(uint32_t(a) + uint32_t(b)));
op_subtract:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(uint32_t(a) - uint32_t(b)));
op_multiply:
    SCRIPT_ENTER();
    SCRIPT_BINARY(false, int32_t(uint32_t(a) * uint32_t(b)));
op_divide:
    SCRIPT_ENTER();
    SCRIPT_NEED(2);
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    SCRIPT_BINARY(false, b == -1 ? int32_t(0u - uint32_t(a)) : a / b);
op_remainder:
    SCRIPT_ENTER();
    SCRIPT_NEED(2);
    if (SCRIPTVALUE_GetWord(top[-1]) == 0) [[unlikely]]
        goto divisionByZero;
    SCRIPT_BINARY(false, b == -1 ? 0 : a % b);
op_pushBool: {
    SCRIPT_ENTER();
    if (ip >= end) [[unlikely]]
        goto bad;
    const int32_t value = *ip++ != 0;
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_BOOL;
    SCRIPTVALUE_SetWord(*top++, value);
    SCRIPT_NEXT();
}
op_pushInt: {
    SCRIPT_ENTER();
    uint32_t value;
    SCRIPT_OPERAND(value);
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, int32_t(value));
    SCRIPT_NEXT();
}
op_pushFloat: {
    SCRIPT_ENTER();
    uint32_t value;
    SCRIPT_OPERAND(value);
    const float f = float(int32_t(value));
    SCRIPT_ROOM();
    top->type = SCRIPT_TYPE_FLOAT;
    memcpy((top++)->payload, &f, sizeof(f));
    SCRIPT_NEXT();
}
op_pushString: {
    SCRIPT_ENTER();
    ScriptValue value;
    value.type = SCRIPT_TYPE_STRING;
    store();
    uint32_t at = uint32_t(ip - code);
    SCRIPTINTERPRETER_ReadString(script, value.payload, at, Machine::readerName, Machine::tickName);
    ip = code + at;
    SCRIPT_ROOM();
    memcpy(top++, &value, sizeof(value));
    SCRIPT_NEXT();
}
op_pushVariable: {
    SCRIPT_ENTER();
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= variableCount) [[unlikely]]
        goto bad;
    SCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, variables[index]);
    SCRIPT_NEXT();
}
op_pushLocal: {
    SCRIPT_ENTER();
    uint32_t index;
    SCRIPT_OPERAND(index);
    if (index >= localCount) [[unlikely]]
        goto bad;
    SCRIPT_ROOM();
    SCRIPTVALUE_Copy(*top++, locals[index]);
    SCRIPT_NEXT();
}
op_pop:
    SCRIPT_ENTER();
    if constexpr (Machine::popsEmptyStack) {
        if (top != bottom)
            --top;
    } else {
        SCRIPT_NEED(1);
        --top;
    }
    SCRIPT_NEXT();
op_jumpIfFalse: {
    SCRIPT_ENTER();
    SCRIPT_NEED(1);
    if constexpr (Machine::checksUntakenJumps) {
        const uint8_t* target;
        SCRIPT_TARGET(target);
        if ((--top)->payload[0] == 0)
            ip = target;
    } else {
        uint32_t target;
        SCRIPT_OPERAND(target);
        if ((--top)->payload[0] == 0)
            SCRIPT_GOTO(target);
    }
    SCRIPT_NEXT();
}
op_jump:
    SCRIPT_ENTER();
    SCRIPT_TARGET(ip);
    SCRIPT_NEXT();
op_switchTable: {
    SCRIPT_ENTER();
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
    SCRIPT_ENTER();
    const uint8_t header = headerSteps[ip[-1]];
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

    // The fused steps.
#define SCRIPT_FUSED_OPERATOR(H)                                                                                       \
    fuse_const_##H : {                                                                                                 \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top == bottom || top >= limit) [[unlikely]]           \
            goto single;                                                                                               \
        a = scriptinterpreter_Converts<Machine, H>() ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);         \
        SCRIPTVALUE_SetWord(top[-1], scriptinterpreter_Operate<H>(a, f.constant));                                     \
        if constexpr (H == SCRIPT_OP_LOGICAL_OR && Machine::orMakesInt)                                                \
            top[-1].type = SCRIPT_TYPE_INT;                                                                            \
        count.executed += 2;                                                                                           \
        ip += 6;                                                                                                       \
        SCRIPT_NEXT();                                                                                                 \
    }                                                                                                                  \
    fuse_local_##H : {                                                                                                 \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 3 > SCRIPTINTERPRETER_MAX_HEADERS || limit - top < 2 || f.index >= localCount)            \
            [[unlikely]] goto single;                                                                                  \
        SCRIPTVALUE_Copy(*top, locals[f.index]);                                                                       \
        a = scriptinterpreter_Converts<Machine, H>() ? SCRIPTVALUE_GetInt(*top) : SCRIPTVALUE_GetWord(*top);               \
        SCRIPTVALUE_SetWord(*top, scriptinterpreter_Operate<H>(a, f.constant));                                        \
        if constexpr (H == SCRIPT_OP_LOGICAL_OR && Machine::orMakesInt)                                                \
            top->type = SCRIPT_TYPE_INT;                                                                               \
        ++top;                                                                                                         \
        count.executed += 3;                                                                                           \
        ip += 11;                                                                                                      \
        SCRIPT_NEXT();                                                                                                 \
    }                                                                                                                  \
    fuse_localtest_##H : {                                                                                             \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 4 > SCRIPTINTERPRETER_MAX_HEADERS || limit - top < 2 || f.index >= localCount)            \
            [[unlikely]] goto single;                                                                                  \
        a = scriptinterpreter_Converts<Machine, H>() ? SCRIPTVALUE_GetInt(locals[f.index])                                \
                                                  : SCRIPTVALUE_GetWord(locals[f.index]);                              \
        count.executed += 4;                                                                                           \
        ip = (scriptinterpreter_Operate<H>(a, f.constant) & 0xFF) ? ip + 16 : code + f.target;                         \
        SCRIPT_NEXT();                                                                                                 \
    }                                                                                                                  \
    fuse_test_##H : {                                                                                                  \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top - bottom < 2) [[unlikely]]                        \
            goto single;                                                                                               \
        a = scriptinterpreter_Converts<Machine, H>() ? SCRIPTVALUE_GetInt(top[-2]) : SCRIPTVALUE_GetWord(top[-2]);         \
        b = scriptinterpreter_Converts<Machine, H>() ? SCRIPTVALUE_GetInt(top[-1]) : SCRIPTVALUE_GetWord(top[-1]);         \
        top -= 2;                                                                                                      \
        count.executed += 2;                                                                                           \
        ip = (scriptinterpreter_Operate<H>(a, b) & 0xFF) ? ip + 6 : code + f.target;                                   \
        SCRIPT_NEXT();                                                                                                 \
    }
#define SCRIPT_FUSED_ASSIGN(OPERATION)                                                                                 \
    fuse_constlocal_##OPERATION : {                                                                                    \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit || f.index >= localCount) [[unlikely]]   \
            goto single;                                                                                               \
        slot = &locals[f.index];                                                                                       \
        SCRIPTVALUE_SetWord(*slot, scriptinterpreter_Assign<OPERATION>(SCRIPTVALUE_GetWord(*slot), f.constant));       \
        count.executed += 2;                                                                                           \
        ip += 10;                                                                                                      \
        SCRIPT_NEXT();                                                                                                 \
    }                                                                                                                  \
    fuse_constvariable_##OPERATION : {                                                                                 \
        const ScriptFusedStep& f = fused[ip - code];                                                                   \
        if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit || f.index >= variableCount)            \
            [[unlikely]] goto single;                                                                                  \
        slot = &variables[f.index];                                                                                    \
        SCRIPTVALUE_SetWord(*slot, scriptinterpreter_Assign<OPERATION>(SCRIPTVALUE_GetWord(*slot), f.constant));       \
        count.executed += 2;                                                                                           \
        ip += 10;                                                                                                      \
        SCRIPT_NEXT();                                                                                                 \
    }

    SCRIPT_FUSED_OPERATOR(7)
    SCRIPT_FUSED_OPERATOR(8)
    SCRIPT_FUSED_OPERATOR(9)
    SCRIPT_FUSED_OPERATOR(10)
    SCRIPT_FUSED_OPERATOR(11)
    SCRIPT_FUSED_OPERATOR(12)
    SCRIPT_FUSED_OPERATOR(13)
    SCRIPT_FUSED_OPERATOR(14)
    SCRIPT_FUSED_OPERATOR(15)
    SCRIPT_FUSED_OPERATOR(16)
    SCRIPT_FUSED_OPERATOR(17)
    SCRIPT_FUSED_OPERATOR(18)
    SCRIPT_FUSED_OPERATOR(19)
    SCRIPT_FUSED_OPERATOR(20)
    SCRIPT_FUSED_OPERATOR(21)
    SCRIPT_FUSED_OPERATOR(22)
    SCRIPT_FUSED_ASSIGN(0)
    SCRIPT_FUSED_ASSIGN(1)
    SCRIPT_FUSED_ASSIGN(2)
    SCRIPT_FUSED_ASSIGN(3)
    SCRIPT_FUSED_ASSIGN(4)
    SCRIPT_FUSED_ASSIGN(5)

fuse_pushInts:
fuse_pushIntsCommand: {
    const ScriptFusedStep& f = fused[ip - code];
    if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || limit - top < 2) [[unlikely]]
        goto single;
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, f.constant);
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, int32_t(f.index));
    count.executed += 2;
    ip += 10;
    if (kinds[ip - code - 10] == SCRIPTSTEP_PUSH_INTS_COMMAND)
        goto op_command;
    SCRIPT_NEXT();
}
fuse_pushIntCommand: {
    const ScriptFusedStep& f = fused[ip - code];
    if (count.executed + 1 > SCRIPTINTERPRETER_MAX_HEADERS || top >= limit) [[unlikely]]
        goto single;
    top->type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(*top++, f.constant);
    count.executed += 1;
    ip += 5;
    goto op_command;
}
fuse_stepLocalJump:
fuse_stepVariableJump: {
    const ScriptFusedStep& f = fused[ip - code];
    const bool onLocal = kinds[ip - code] == SCRIPTSTEP_STEP_LOCAL_JUMP;
    if (count.executed + 2 > SCRIPTINTERPRETER_MAX_HEADERS || f.index >= (onLocal ? localCount : variableCount))
        [[unlikely]] goto single;
    slot = onLocal ? &locals[f.index] : &variables[f.index];
    SCRIPTVALUE_SetWord(*slot, int32_t(uint32_t(SCRIPTVALUE_GetWord(*slot)) + uint32_t(f.constant)));
    count.executed += 2;
    ip = code + f.target;
    SCRIPT_NEXT();
}

single:
    // The first header of a fused step, alone.
    goto* steps[headerSteps[*ip]];

bad:
    store();
    SCRIPTINTERPRETER_ParsingError(Machine::tickName);
looping:
    store();
    machine.Looping(script);
divisionByZero:
    store();
    machine.DivisionByZero(script);

#undef SCRIPT_NEXT
#undef SCRIPT_ENTER
#undef SCRIPT_FUSED_OPERATOR
#undef SCRIPT_FUSED_ASSIGN
#undef SCRIPT_OPERAND
#undef SCRIPT_NEED
#undef SCRIPT_ROOM
#undef SCRIPT_YIELD
#undef SCRIPT_BINARY
#undef SCRIPT_TARGET
#undef SCRIPT_GOTO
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
    ScriptStateMachine<Lang> machine(state, object);
    SCRIPTINTERPRETER_Execute(script, state, machine);
}
