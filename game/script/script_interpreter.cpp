/*
 * Supports the state-script interpreter with a per-thread count of nested runs and of the headers
 * the last run executed, errors that name the script's current state, string operand reading,
 * event lookup by name, and preparation of a script's code. Preparation gives every code byte its
 * single step, then walks the instructions from offset 0 and marks where a run of headers can be
 * done as one fused step, keeping its constant, index and jump target beside it. The result is
 * cached in the record, where SCRIPTINTERPRETER_Execute reads it byte by byte.
 */
#include "game/script/script_interpreter.h"

#include "core/error.h"
#include "core/text.h"

#include <memory>

#include <cstring>

// Thread-local, so runs on the map loading thread and on the main thread are counted apart.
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

ScriptRunNesting::ScriptRunNesting() : m_entered(scriptinterpreter_nesting < SCRIPTINTERPRETER_MAX_NESTING)
{
    // A run past the limit is not counted, so its destructor leaves the count as it found it.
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
    const uint32_t size = code ? script.size : 0;
    if (pc >= size)
        SCRIPTINTERPRETER_ParsingError(tickName);
    const uint32_t length = code[pc];
    // The length counts the terminator and is refused before pc moves.
    if (length >= uint32_t(SCRIPTVALUE_STRING_MAX))
        ERROR_ThrowError("%s: String length exceeds %d characters!", readerName, SCRIPTVALUE_STRING_MAX);
    ++pc;
    // Checked after the length byte, against what remains of the code.
    if (size - pc < length)
        SCRIPTINTERPRETER_ParsingError(tickName);
    // For a length byte of 4 followed by 'a', 'b', 'c', 0: four bytes are copied, bytes 4 to 127
    // are zeroed, byte 3 is forced to 0, and pc moves on by 5.
    memcpy(payload, code + pc, length);
    // The stored terminator is the last byte; one is written in any case.
    memset(payload + length, 0, 128 - length);
    if (length)
        payload[length - 1] = 0;
    pc += length;
}

const ScriptEventDef* scriptinterpreter_FindEvent(const std::vector<ScriptEventDef>& events, const char* name,
                                                  int32_t& index)
{
    for (size_t i = 0; i < events.size(); ++i) {
        if (TEXT_EqualNoCase(events[i].name, name)) {
            // index is written only on a match, and the first of equal names wins.
            index = int32_t(i);
            return &events[i];
        }
    }
    return nullptr;
}

// The length of the instruction at p, or 0 when it does not fit the code.
static uint32_t scriptinterpreter_Length(const uint8_t* code, const uint8_t* headerSteps, uint32_t size, uint32_t p)
{
    // Lengths count the header with its operands: a command takes a 16-bit index, push bool one
    // byte, a string or own header a length byte plus that many bytes, a switch a 32-bit count
    // plus 8 bytes per pair, and the other operand-taking headers 32 bits. Any byte past the last
    // header gives 0.
    const uint8_t header = headerSteps[code[p]];
    uint32_t length = 1;
    if (header == SCRIPT_OP_COMMAND)
        length = 3;
    else if (header == SCRIPT_OP_PUSH_BOOL)
        length = 2;
    else if (header == SCRIPT_OP_PUSH_STRING || header == SCRIPTSTEP_OWN_HEADER)
        length = p + 1 < size ? 2u + code[p + 1] : 0;
    else if (header == SCRIPT_OP_SWITCH)
        length = size - p >= 5 ? 5u + BYTEORDER_ReadU32(code + p + 1) * 8u : 0;
    else if (header == SCRIPT_OP_CALL || (header >= SCRIPT_OP_PUSH_INT && header <= SCRIPT_OP_PUSH_LOCAL &&
                                          header != SCRIPT_OP_PUSH_STRING) ||
             header == SCRIPT_OP_JUMP_IF_FALSE || header == SCRIPT_OP_JUMP ||
             (header >= SCRIPT_OP_ASSIGN_VARIABLE && header <= SCRIPT_OP_LAST))
        length = 5;
    else if (header > SCRIPT_OP_LAST)
        return 0;
    // The pair count is checked against the bytes after the count, so n * 8 cannot wrap. With 21
    // bytes left, at most (21 - 5) / 8 = 2 pairs fit, and a count of 3 gives 0.
    if (header == SCRIPT_OP_SWITCH && (size - p < 5 || BYTEORDER_ReadU32(code + p + 1) > (size - p - 5) / 8))
        return 0;
    return length <= size - p ? length : 0;
}

static bool scriptinterpreter_IsOperator(uint8_t header, bool divides)
{
    // With divides false, divide and remainder are left out. Callers pass true only for a known
    // nonzero constant, so a division by zero is always reported by its own single header.
    return header >= SCRIPT_OP_LOGICAL_OR && header <= SCRIPT_OP_REMAINDER &&
           (divides || (header != SCRIPT_OP_DIVIDE && header != SCRIPT_OP_REMAINDER));
}

const ScriptPrepared& SCRIPTINTERPRETER_Prepare(const ScriptRecord& script, bool fuse, const uint8_t* headerSteps)
{
    struct StateNumbering {
        static constexpr uint8_t Step(uint8_t header) { return SCRIPTINTERPRETER_StateStep(header); }
    };
    static constexpr ScriptHeaderSteps<StateNumbering> stateSteps;
    // headerSteps maps the bytes of another numbering, such as the map script's, onto the state
    // scripts' steps.
    const uint8_t* const steps = headerSteps ? headerSteps : stateSteps.step;
    auto prepared = std::make_shared<ScriptPrepared>();
    const uint8_t* const bytes = script.code.get();
    const uint32_t size = bytes ? script.size : 0;
    prepared->steps.resize(size + 1);
    prepared->fused.resize(size);
    // The code's headers in the state scripts' numbering; operands are read
    // from the bytes.
    std::vector<uint8_t> headers(size);
    // Every byte, operand bytes included, first gets its single step; fusion only overwrites the
    // steps at instruction starts.
    for (uint32_t p = 0; p < size; ++p)
        headers[p] = prepared->steps[p] = steps[bytes[p]];
    // Patterns are matched on the mapped headers, so every numbering fuses alike.
    const uint8_t* const code = headers.data();
    prepared->steps[size] = SCRIPTSTEP_NO_HEADER;
    auto u32 = [&](uint32_t at) { return BYTEORDER_ReadU32(bytes + at); };
    auto fits = [&](uint32_t at, uint32_t bytes) { return at < size && size - at >= bytes; };
    // Instruction by instruction from the start, as the compiler lays code
    // out; a run of headers that makes a fused step becomes one at its first
    // header, and every later header keeps its own step.
    for (uint32_t p = 0; fuse && p < size;) {
        const uint32_t length = scriptinterpreter_Length(bytes, steps, size, p);
        // Fusion stops at the first instruction that does not fit the code; the rest keep their
        // single steps.
        if (length == 0)
            break;
        ScriptFusedStep& f = prepared->fused[p];
        uint8_t& step = prepared->steps[p];
        const uint8_t header = code[p];
        // fits(p + 5, 1) only asks for the next header byte; each pattern then checks its own
        // operands.
        if (header == SCRIPT_OP_PUSH_INT && fits(p + 5, 1)) {
            const int32_t constant = int32_t(u32(p + 1));
            const uint8_t next = code[p + 5];
            if (next == SCRIPT_OP_PUSH_INT && fits(p + 5, 5)) {
                f.constant = constant;
                f.index = u32(p + 6);
                const bool command = fits(p + 10, 3) && code[p + 10] == SCRIPT_OP_COMMAND;
                step = command ? SCRIPTSTEP_PUSH_INTS_COMMAND : SCRIPTSTEP_PUSH_INTS;
            } else if (next == SCRIPT_OP_COMMAND && fits(p + 5, 3)) {
                f.constant = constant;
                step = SCRIPTSTEP_PUSH_INT_COMMAND;
            } else if (scriptinterpreter_IsOperator(next, constant != 0)) {
                f.constant = constant;
                // The kind is the base plus the operator's header less SCRIPT_OP_LOGICAL_OR: push
                // int 3 then add (header 18, less 7) gives 64 + 11 = 75.
                step = uint8_t(SCRIPTSTEP_CONST_OPERATOR + next - SCRIPT_OP_LOGICAL_OR);
            } else if (fits(p + 5, 5) && next >= SCRIPT_OP_ASSIGN_VARIABLE && next <= SCRIPT_OP_LAST) {
                const bool local = next >= SCRIPT_OP_ASSIGN_LOCAL;
                const uint8_t operation = uint8_t(next - (local ? SCRIPT_OP_ASSIGN_LOCAL : SCRIPT_OP_ASSIGN_VARIABLE));
                // Only =, +=, -= and *= fuse with any constant, and /= and %= only with a nonzero
                // one; ++ and -- take no pushed value and are not fused here.
                if (operation < 4 || (operation < 6 && constant != 0)) {
                    f.constant = constant;
                    f.index = u32(p + 6);
                    step = uint8_t((local ? SCRIPTSTEP_CONST_LOCAL : SCRIPTSTEP_CONST_VARIABLE) + operation);
                }
            }
        } else if (header == SCRIPT_OP_PUSH_LOCAL && fits(p + 5, 6) && code[p + 5] == SCRIPT_OP_PUSH_INT &&
                   scriptinterpreter_IsOperator(code[p + 10], false)) {
            f.index = u32(p + 1);
            f.constant = int32_t(u32(p + 6));
            const uint8_t op = code[p + 10];
            step = uint8_t(SCRIPTSTEP_LOCAL_OPERATOR + op - SCRIPT_OP_LOGICAL_OR);
            // The test form needs the jump's target inside the code; otherwise the operator form
            // stands.
            if (fits(p + 11, 5) && code[p + 11] == SCRIPT_OP_JUMP_IF_FALSE && u32(p + 12) < size) {
                f.target = u32(p + 12);
                step = uint8_t(SCRIPTSTEP_LOCAL_TEST + op - SCRIPT_OP_LOGICAL_OR);
            }
        } else if ((header == SCRIPT_OP_ASSIGN_LOCAL + 6 || header == SCRIPT_OP_ASSIGN_LOCAL + 7 ||
                    header == SCRIPT_OP_ASSIGN_VARIABLE + 6 || header == SCRIPT_OP_ASSIGN_VARIABLE + 7) &&
                   fits(p + 5, 5) && code[p + 5] == SCRIPT_OP_JUMP && u32(p + 6) < size) {
            f.index = u32(p + 1);
            // Variable headers 33 to 40 and local headers 41 to 48 both give 6 for ++ and 7 for --
            // modulo 8, hence a constant of 1 or -1.
            f.constant = (header - SCRIPT_OP_ASSIGN_VARIABLE) % 8 == 6 ? 1 : -1;
            f.target = u32(p + 6);
            step = header >= SCRIPT_OP_ASSIGN_LOCAL ? SCRIPTSTEP_STEP_LOCAL_JUMP : SCRIPTSTEP_STEP_VARIABLE_JUMP;
        } else if (scriptinterpreter_IsOperator(header, false) && fits(p + 1, 5) &&
                   code[p + 1] == SCRIPT_OP_JUMP_IF_FALSE && u32(p + 2) < size) {
            f.target = u32(p + 2);
            step = uint8_t(SCRIPTSTEP_TEST + header - SCRIPT_OP_LOGICAL_OR);
        }
        p += length;
    }
    // Stored into the record, so later runs use this prepared form instead of preparing again.
    script.prepared = prepared;
    return *script.prepared;
}
