/*
 * Binds a per-object script state to a script record, moves it between states, and saves and
 * restores it as a flat byte record. SCRIPTSTATE_Bind sizes the locals and variables to the
 * script, and SCRIPTSTATE_Load later requires exactly that shape. StateWriter appends fields in a
 * fixed order to a reused buffer. StateReader walks the same order twice, first only checking
 * bounds and counts and then storing, so a load either fills the whole state or throws before
 * touching it.
 */
#include "game/script/script_state.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"

#include <cstring>

void SCRIPTSTATE_Reset(ScriptState& state)
{
    state.eventLocals.clear();
    state.functionLocals.clear();
    state.stateLocals.clear();
    state.stack.Clear();
    state.variables.Clear();
    // -1 means none for these indexes; Save writes it as its unsigned bit pattern and Load casts
    // it back to -1.
    state.pendingState = -1;
    state.currentFunction = -1;
    state.currentEvent = -1;
    state.returnAfterEvent = 0;
    state.delay = 0;
    state.programCounter = 0;
    state.currentState = 0;
    state.linkedObject = nullptr;
}

int32_t SCRIPTSTATE_FindState(const ScriptRecord& script, const char* name)
{
    // Linear scan, so with duplicate names the earliest state wins.
    for (size_t i = 0; i < script.states.size(); ++i)
        if (TEXT_EqualNoCase(script.states[i].name, name))
            return int32_t(i);
    return -1;
}

// One list is appended per definition even when count is zero, so list i stays aligned with
// definition i; every slot starts as int -1.
static void scriptstate_AppendLocals(std::vector<ScriptValueList>& lists, size_t count)
{
    ScriptValueList& list = lists.emplace_back();
    for (size_t i = 0; i < count; ++i)
        list.PushInt(-1);
}

void SCRIPTSTATE_Bind(ScriptState& state, const ScriptRecord& script, const char* stateName, const char* function,
                      const char* missingFormat)
{
    SCRIPTSTATE_Reset(state);
    // Reset leaves the frames alone, so Bind empties them itself.
    state.frames.clear();
    const int32_t index = SCRIPTSTATE_FindState(script, stateName);
    if (index < 0)
        ERROR_ThrowError(missingFormat, function, script.name);
    const ScriptStateDef& start = script.states[size_t(index)];
    // The onenter block is preferred; mainloop is used only when onenter is absent.
    const uint32_t entry = start.onenter != SCRIPT_CODE_ABSENT ? start.onenter : start.mainloop;
    if (entry == SCRIPT_CODE_ABSENT)
        ERROR_ThrowError("%s: No main loop found in script \"%s\"!", function, script.name);
    state.programCounter = entry;
    state.currentState = uint32_t(index);
    // These loops give the lists the exact counts that the reader's ValuesInto and Lists later
    // compare against.
    for (const ScriptEventDef& event : script.events)
        scriptstate_AppendLocals(state.eventLocals, event.locals.size());
    for (const ScriptFunctionDef& f : script.functions)
        scriptstate_AppendLocals(state.functionLocals, f.locals.size());
    for (const ScriptStateDef& s : script.states)
        scriptstate_AppendLocals(state.stateLocals, s.locals.size());
    for (size_t i = 0; i < script.variables.size(); ++i)
        state.variables.PushInt(-1);
}

void SCRIPTSTATE_ChangeState(ScriptState& state, const ScriptRecord& script, uint32_t index)
{
    state.stack.Clear();
    state.frames.clear();
    state.pendingState = int32_t(index);
    state.currentFunction = -1;
    state.currentEvent = -1;
    state.delay = 0;
    // The bounds check guards against a currentState that does not index the script. With an exit
    // block, currentState is left as it is and pendingState keeps the target until that block
    // ends.
    if (state.currentState < script.states.size() && script.states[state.currentState].onexit != SCRIPT_CODE_ABSENT) {
        state.programCounter = script.states[state.currentState].onexit;
        return;
    }
    // index is not checked here; the caller must pass a valid state index.
    const ScriptStateDef& next = script.states[index];
    state.currentState = index;
    state.pendingState = -1;
    state.programCounter = next.onenter != SCRIPT_CODE_ABSENT ? next.onenter : next.mainloop;
}

// ---------------------------------------------------------------------------
// Saved form

namespace {

class StateWriter {
public:
    // Clearing here makes each Save start from an empty buffer, even though the buffer is reused.
    explicit StateWriter(std::vector<uint8_t>& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U32(uint32_t value)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 4);
        BYTEORDER_WriteU32(m_bytes.data() + at, value);
    }
    void Value(const ScriptValue& value)
    {
        // The type byte always comes first; types other than bool, int, float and string write
        // nothing after it.
        U8(uint8_t(value.type));
        switch (value.type) {
        case SCRIPT_TYPE_BOOL:
            U8(value.payload[0]);
            break;
        case SCRIPT_TYPE_INT:
        case SCRIPT_TYPE_FLOAT:
            U32(uint32_t(SCRIPTVALUE_GetWord(value)));
            break;
        case SCRIPT_TYPE_STRING: {
            // No terminator is written, and the reader zero-fills the rest of the payload. For
            // example, "abc" becomes type, length 3, then 'a','b','c', which is 8 bytes.
            const size_t length = strnlen(reinterpret_cast<const char*>(value.payload), SCRIPTVALUE_STRING_MAX);
            U32(uint32_t(length));
            m_bytes.insert(m_bytes.end(), value.payload, value.payload + length);
            break;
        }
        default:
            break;
        }
    }
    void List(const ScriptValueList& list)
    {
        // A 4-byte count, followed by each value's encoding.
        U32(list.Size());
        for (uint32_t i = 0; i < list.Size(); ++i)
            Value(list[i]);
    }
    void Lists(const std::vector<ScriptValueList>& lists)
    {
        U32(uint32_t(lists.size()));
        for (const ScriptValueList& list : lists)
            List(list);
    }

private:
    std::vector<uint8_t>& m_bytes;
};

} // namespace

void SCRIPTSTATE_Save(const ScriptState& state, CMemoryFile& stream)
{
    // The thread_local buffer keeps its capacity between saves on the same thread; the record is
    // built whole and then written in one call.
    thread_local std::vector<uint8_t> bytes;
    StateWriter w(bytes);
    w.U8(state.returnAfterEvent);
    w.U32(uint32_t(state.currentEvent));
    w.U32(uint32_t(state.currentFunction));
    w.U32(state.currentState);
    w.U32(uint32_t(state.pendingState));
    w.U32(state.delay);
    w.U32(state.programCounter);
    // Frames are written as four columns, each preceded by the same count. A state with no frames,
    // locals, stack or variables makes 25 + 16 + 12 + 8 + 4 = 81 bytes.
    const uint32_t frames = uint32_t(state.frames.size());
    w.U32(frames);
    for (const ScriptFrame& frame : state.frames)
        w.U32(frame.programCounter);
    w.U32(frames);
    for (const ScriptFrame& frame : state.frames)
        w.U32(frame.delay);
    w.U32(frames);
    for (const ScriptFrame& frame : state.frames)
        w.U32(uint32_t(frame.event));
    w.U32(frames);
    for (const ScriptFrame& frame : state.frames)
        w.U32(uint32_t(frame.function));
    w.Lists(state.eventLocals);
    w.Lists(state.functionLocals);
    w.Lists(state.stateLocals);
    // The stack size goes out here and again inside List; the reader demands that both are equal.
    w.U32(state.stack.Size());
    w.List(state.stack);
    w.List(state.variables);
    stream.Write(bytes.data(), int32_t(bytes.size()));
}

namespace {

// Reads a saved state from a byte range. The same walk first only checks
// (apply false) and then stores (apply true), so a state changes only when
// the whole record is sound.
class StateReader {
public:
    StateReader(const uint8_t* data, size_t size, ScriptState& state, bool apply)
        : m_data(data), m_size(size), m_state(state), m_apply(apply)
    {
    }

    // Bytes read, or 0 when the record is not sound.
    size_t Read()
    {
        uint8_t flag = 0;
        uint32_t event = 0, function = 0, current = 0, pending = 0, delay = 0, pc = 0;
        // Header fields go into temporaries and reach the state only at the end of the applying
        // pass.
        if (!U8(flag) || !U32(event) || !U32(function) || !U32(current) || !U32(pending) || !U32(delay) || !U32(pc))
            return 0;
        if (!Frames())
            return 0;
        // The counts must match the lists already in the bound state, so a record saved from a
        // differently shaped script fails here.
        if (!Lists(m_state.eventLocals) || !Lists(m_state.functionLocals) || !Lists(m_state.stateLocals))
            return 0;
        uint32_t stackSize = 0, stackCount = 0;
        if (!U32(stackSize) || !U32(stackCount) || stackSize != stackCount || stackSize > SCRIPTSTATE_MAX_STACK)
            return 0;
        // The stack only grows to stackSize with placeholders, so that stack[i] exists before
        // Value copies into it.
        if (m_apply)
            while (m_state.stack.Size() < stackSize)
                m_state.stack.PushInt(-1);
        for (uint32_t i = 0; i < stackCount; ++i)
            if (!Value(m_apply ? &m_state.stack[i] : nullptr))
                return 0;
        if (!ValuesInto(m_state.variables))
            return 0;
        if (m_apply) {
            m_state.returnAfterEvent = flag;
            m_state.currentEvent = int32_t(event);
            m_state.currentFunction = int32_t(function);
            m_state.currentState = current;
            m_state.pendingState = int32_t(pending);
            m_state.delay = delay;
            m_state.programCounter = pc;
        }
        // m_at is the total number of bytes consumed; a sound record is at least 25 bytes, so 0
        // can only mean failure.
        return m_at;
    }

private:
    bool U8(uint8_t& value)
    {
        // Every advance is checked first, so m_at never exceeds m_size and this subtraction cannot
        // wrap.
        if (m_size - m_at < 1)
            return false;
        value = m_data[m_at++];
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (m_size - m_at < 4)
            return false;
        value = BYTEORDER_ReadU32(m_data + m_at);
        m_at += 4;
        return true;
    }

    // The four frame stacks: equal counts within the limit.
    bool Frames()
    {
        uint32_t count = 0;
        // The count is limited before the multiply, and size_t keeps count * 4 from overflowing 32
        // bits.
        if (!U32(count) || count > SCRIPTSTATE_MAX_FRAMES || m_size - m_at < size_t(count) * 4)
            return false;
        const size_t first = m_at;
        m_at += size_t(count) * 4;
        // columns holds the start offset of each column's data. With count 2, column 0 starts
        // right after its count, and each later column starts 12 bytes further on: 8 data bytes
        // plus its own 4-byte count.
        size_t columns[4] = {first, 0, 0, 0};
        for (int column = 1; column < 4; ++column) {
            uint32_t again = 0;
            if (!U32(again) || again != count || m_size - m_at < size_t(count) * 4)
                return false;
            columns[column] = m_at;
            m_at += size_t(count) * 4;
        }
        // The checking pass only records offsets; this pass fills the frames from them.
        if (m_apply) {
            m_state.frames.resize(count);
            for (uint32_t i = 0; i < count; ++i) {
                ScriptFrame& frame = m_state.frames[i];
                frame.programCounter = BYTEORDER_ReadU32(m_data + columns[0] + i * 4);
                frame.delay = BYTEORDER_ReadU32(m_data + columns[1] + i * 4);
                frame.event = int32_t(BYTEORDER_ReadU32(m_data + columns[2] + i * 4));
                frame.function = int32_t(BYTEORDER_ReadU32(m_data + columns[3] + i * 4));
            }
        }
        return true;
    }

    // One encoded value into the slot (only checked when the slot is null).
    bool Value(ScriptValue* slot)
    {
        uint8_t type = 0;
        // Only the bool, int, float and string codes are accepted.
        if (!U8(type) || type < SCRIPT_TYPE_BOOL || type > SCRIPT_TYPE_STRING)
            return false;
        ScriptValue value;
        value.type = type;
        if (type == SCRIPT_TYPE_BOOL) {
            uint8_t b = 0;
            if (!U8(b))
                return false;
            // A bool's payload beyond its byte is zero, so that the operators
            // reading its first word see the byte alone.
            SCRIPTVALUE_SetWord(value, b);
        } else if (type == SCRIPT_TYPE_INT || type == SCRIPT_TYPE_FLOAT) {
            uint32_t word = 0;
            if (!U32(word))
                return false;
            SCRIPTVALUE_SetWord(value, int32_t(word));
        } else {
            uint32_t length = 0;
            // The length must be within the payload limit and within the remaining bytes before
            // memcpy runs.
            if (!U32(length) || length > uint32_t(SCRIPTVALUE_STRING_MAX) || m_size - m_at < length)
                return false;
            memcpy(value.payload, m_data + m_at, length);
            // The zero fill ends the string and clears whatever the value held before.
            memset(value.payload + length, 0, sizeof(value.payload) - length);
            m_at += length;
        }
        // A null slot means the checking pass: the value is parsed and then dropped.
        if (slot)
            SCRIPTVALUE_Copy(*slot, value);
        return true;
    }

    // A value list whose count equals the list's own.
    bool ValuesInto(ScriptValueList& list)
    {
        uint32_t count = 0;
        // The count must equal the list's current size; the list is never resized here.
        if (!U32(count) || count != list.Size())
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!Value(m_apply ? &list[i] : nullptr))
                return false;
        return true;
    }

    bool Lists(std::vector<ScriptValueList>& lists)
    {
        uint32_t count = 0;
        if (!U32(count) || count != lists.size())
            return false;
        for (ScriptValueList& list : lists)
            if (!ValuesInto(list))
                return false;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    ScriptState& m_state;
    bool m_apply;
};

} // namespace

void SCRIPTSTATE_Load(ScriptState& state, CMemoryFile& stream, const char* function)
{
    const int32_t position = stream.GetPosition();
    const int32_t size = stream.GetSize();
    // Null data or a position outside the stream is reported as corrupt before any bytes are read.
    if (!stream.GetData() || position < 0 || position > size)
        ERROR_ThrowError("%s: Corrupt script state!", function);
    const uint8_t* data = stream.GetData() + position;
    const size_t available = size_t(size - position);
    // This dry run changes nothing and yields the record length, or 0.
    const size_t length = StateReader(data, available, state, false).Read();
    if (length == 0)
        ERROR_ThrowError("%s: Corrupt script state!", function);
    // The bytes and the state's shape are the same as in the dry run, so this pass succeeds and
    // its result is not needed.
    StateReader(data, available, state, true).Read();
    // Leaves the stream just past the record, ready for whatever the owner saved after it.
    stream.Seek(int32_t(position + int32_t(length)), 0);
}
