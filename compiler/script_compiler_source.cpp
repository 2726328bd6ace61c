// Reading the source (files, tokens, "#include", "#define"), reporting
// errors and writing the bytecode buffer.
#include "compiler/script_compiler_internal.h"

#include "core/error.h"
#include "core/file.h"
#include "core/parser.h"
#include "core/text.h"

#include <cstdarg>
#include <cstring>

// An empty step, such as SCRIPT_STEP_ENTRY, gives the language's entry name. Any other step gets
// the language prefix in front of it.
static void scriptcompiler_StepName(const ScriptCompiler& c, const char* step, char (&name)[96])
{
    if (step[0] == 0)
        TEXT_Copy(name, c.language.entryName);
    else
        TEXT_Format(name, sizeof(name), "%s%s", c.language.prefix, step);
}

// Formats "step: message" (or the message alone for a null step).
static void scriptcompiler_FormatMessage(const ScriptCompiler& c, char (&text)[ERROR_TEXT_SIZE], const char* step,
                                         const char* format, va_list args)
{
    char message[ERROR_TEXT_SIZE];
    TEXT_FormatV(message, sizeof(message), format, args);
    if (!step) {
        TEXT_Copy(text, message);
        return;
    }
    char name[96];
    scriptcompiler_StepName(c, step, name);
    TEXT_Format(text, sizeof(text), "%s: %s", name, message);
}

// Ends the program. ERROR_FatalError returns only while the program is
// already exiting; the compile must not go on then either.
[[noreturn]] static void scriptcompiler_EndProgram(const char* text)
{
    // The throw keeps the [[noreturn]] promise in the case where ERROR_FatalError comes back.
    ERROR_FatalError("%s", text);
    throw CRecoverableError(text);
}

// Frames the message with the file and the line.
[[noreturn]] static void scriptcompiler_ErrorV(ScriptCompiler& c, const char* file, int32_t line, const char* step,
                                               const char* format, va_list args)
{
    char message[ERROR_TEXT_SIZE];
    scriptcompiler_FormatMessage(c, message, step, format, args);
    char text[ERROR_TEXT_SIZE];
    // The layout is the message, a blank line, then "File: name" and "Line: n" on their own lines.
    TEXT_Format(text, sizeof(text), "%s\n\nFile: %s\nLine: %d", message, file, line);
    scriptcompiler_EndProgram(text);
}

void scriptcompiler_ErrorAt(ScriptCompiler& c, const char* file, int32_t line, const char* step, const char* format, ...)
{
    // There is no va_end, because ErrorV never returns.
    va_list args;
    va_start(args, format);
    scriptcompiler_ErrorV(c, file, line, step, format, args);
}

void scriptcompiler_Error(ScriptCompiler& c, const char* step, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Before any file is pushed, the record's name stands in as the file. The line is the parser's
    // counter, which follows the top file.
    const char* file = c.files.empty() ? c.record.name : c.files.back().name;
    scriptcompiler_ErrorV(c, file, PARSER_GetLine(), step, format, args);
}

void scriptcompiler_Fatal(ScriptCompiler& c, const char* step, const char* format, ...)
{
    // Fatal messages carry no file or line; they are used for a missing file, a failed allocation
    // or a full buffer.
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    scriptcompiler_FormatMessage(c, text, step, format, args);
    va_end(args);
    scriptcompiler_EndProgram(text);
}

CScriptNesting::CScriptNesting(ScriptCompiler& c, const char* step) : m_compiler(c)
{
    // The depth is counted before the check, and the destructor gives it back when the guarded
    // step ends.
    if (++c.depth > SCRIPT_NESTING_MAX)
        scriptcompiler_Error(c, step, "Nesting deeper than %d levels!", SCRIPT_NESTING_MAX);
}

// ---- source files ----

static void scriptcompiler_Push(ScriptCompiler& c, bool header, const char* name, char* text)
{
    // The line in the file below is saved so that PopFile can restore the counter when that file
    // is on top again.
    if (!c.files.empty())
        c.files.back().line = PARSER_GetLine();
    ScriptFileFrame frame;
    TEXT_Copy(frame.name, name);
    // The frame owns the text and frees it with free. A buffer passed to PushText must therefore
    // come from malloc and end in a 0 byte.
    frame.text.reset(text);
    frame.cursor = text;
    frame.resume = 0;
    frame.line = 1;
    frame.header = header;
    c.files.push_back(std::move(frame));
    // The name is taken from the frame inside the vector, because that is where the name now
    // lives.
    PARSER_SetFileName(c.files.back().name);
}

void scriptcompiler_PushFile(ScriptCompiler& c, bool header, const char* name, const char* folder)
{
    // Some languages ask for the folder to be named in the message as well.
    if (!FILE_FileExists(name, folder)) {
        if (c.language.missingFileNamesFolder)
            scriptcompiler_Fatal(c, "PushFileStack", "Couldn't open file \"%s\\%s\"!", folder, name);
        scriptcompiler_Fatal(c, "PushFileStack", "Couldn't open file \"%s\"!", name);
    }
    CMemoryFile data = FILE_GetFileData(name, folder);
    // Missing data gives size 0, so the text is a single 0 byte and the first read finds the end.
    const int32_t size = data.GetData() ? data.GetSize() : 0;
    char* text = static_cast<char*>(malloc(size_t(size) + 1));
    if (!text) {
        data.Close();
        scriptcompiler_Fatal(c, "PushFileStack", "Failed to allocate %d bytes!", size + 1);
    }
    if (size > 0)
        memcpy(text, data.GetData(), size_t(size));
    text[size] = 0;
    data.Close();
    scriptcompiler_Push(c, header, name, text);
}

void scriptcompiler_PushText(ScriptCompiler& c, const char* name, char* text)
{
    scriptcompiler_Push(c, false, name, text);
}

void scriptcompiler_PopFile(ScriptCompiler& c)
{
    if (c.files.empty()) {
        char name[96];
        scriptcompiler_StepName(c, "PopFileStack", name);
        ERROR_ThrowError("%s: File stack empty!", name);
    }
    c.files.pop_back();
    if (!c.files.empty()) {
        ScriptFileFrame& top = c.files.back();
        // Reading restarts at the frame's resume offset. After AdvanceToken this is the start of
        // the last token taken; after ReadToken it is the end of that token.
        top.cursor = top.text.get() + top.resume;
        PARSER_SetLine(top.line);
        PARSER_SetFileName(top.name);
    } else {
        // With no file left, the file name from before the compile is restored.
        PARSER_SetFileName(c.outerFileName);
    }
}

ScriptFileFrame& scriptcompiler_TopFile(ScriptCompiler& c)
{
    return c.files.back();
}

// ---- tokens ----

// Measures the next token of the top file; 0 at the end of its text.
static int32_t scriptcompiler_Measure(ScriptCompiler& c)
{
    ScriptFileFrame& frame = c.files.back();
    // The tokenizer moves the cursor to the token's start, and TakeToken then copies from there.
    return PARSER_GetTokenLength(&frame.cursor);
}

static void scriptcompiler_TakeToken(ScriptCompiler& c, const char* step, int32_t length)
{
    ScriptFileFrame& frame = c.files.back();
    const char* start = frame.cursor;
    int32_t copied = length;
    // Quotes are stripped: a quoted token of length 5 copies the 3 characters inside. The quoted
    // flag is how EvaluateFinal tells a string from a name.
    c.quoted = start[0] == '"';
    if (c.quoted) {
        ++start;
        copied -= 2;
    }
    // The check comes before the memcpy, so the token always fits in SCRIPT_TOKEN_MAX + 1 bytes.
    if (copied > SCRIPT_TOKEN_MAX)
        scriptcompiler_Error(c, step, "Token length exceeds %d characters!", SCRIPT_TOKEN_MAX);
    memcpy(c.token, start, size_t(copied));
    c.token[copied] = 0;
    frame.cursor += length;
}

void scriptcompiler_AdvanceToken(ScriptCompiler& c)
{
    const int32_t length = scriptcompiler_Measure(c);
    // Running out of text is an error here; ReadToken is for callers that accept the end of the
    // file.
    if (length == 0)
        scriptcompiler_Error(c, "AdvanceToken", "Unexpected end of file encountered!");
    ScriptFileFrame& frame = c.files.back();
    // The resume offset is set to the token's start, before the cursor moves past it.
    frame.resume = uint32_t(frame.cursor - frame.text.get());
    scriptcompiler_TakeToken(c, "AdvanceToken", length);
}

bool scriptcompiler_ReadToken(ScriptCompiler& c)
{
    const int32_t length = scriptcompiler_Measure(c);
    ScriptFileFrame& frame = c.files.back();
    if (length == 0) {
        // At the end, the token is empty and unquoted, and the resume offset is the end of the
        // text.
        c.token[0] = 0;
        c.quoted = false;
        frame.resume = uint32_t(frame.cursor - frame.text.get());
        return false;
    }
    scriptcompiler_TakeToken(c, "ReadToken", length);
    // Unlike AdvanceToken, this resumes after the token.
    frame.resume = uint32_t(frame.cursor - frame.text.get());
    return true;
}

bool scriptcompiler_TokenIs(const ScriptCompiler& c, const char* text)
{
    // The comparison ignores case, so "TRUE" matches "true".
    return TEXT_EqualNoCase(c.token, text);
}

void scriptcompiler_RequireToken(ScriptCompiler& c, const char* text)
{
    scriptcompiler_AdvanceToken(c);
    if (!scriptcompiler_TokenIs(c, text))
        scriptcompiler_Error(c, "RequireToken", "Expected \"%s\"!", text);
}

// The next token without consuming it (its first 255 characters); empty at
// the end of the file. The line counter is left as it was.
const char* scriptcompiler_PeekToken(ScriptCompiler& c)
{
    // The tokenizer moves a copy of the cursor, so the frame does not move. The line is restored
    // because skipping newlines would count them.
    const char* cursor = c.files.back().cursor;
    const int32_t line = PARSER_GetLine();
    const int32_t length = PARSER_GetTokenLength(&cursor);
    PARSER_SetLine(line);
    TEXT_CopyBytes(c.peek, sizeof(c.peek), cursor, size_t(length > 0 ? length : 0));
    return c.peek;
}

bool scriptcompiler_IsTokenNumeric(const char* token)
{
    if (!token[0])
        return false;
    for (const char* at = token; *at; ++at)
        if (!(*at >= '0' && *at <= '9') && !(at == token && *at == '-'))
            return false;
    return true;
}

// The decimal value of a numeric token; values beyond 32 bits saturate.
int32_t scriptcompiler_TokenValue(const char* token)
{
    // The magnitude is capped at 2^31 while reading, so the int64 never overflows. "-2147483648"
    // gives INT32_MIN exactly, "2147483648" and larger give INT32_MAX, and "-99999999999" gives
    // INT32_MIN.
    const bool negative = token[0] == '-';
    int64_t value = 0;
    for (const char* at = token + (negative ? 1 : 0); *at; ++at) {
        value = value * 10 + (*at - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    value = negative ? -value : value;
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// ---- "#define" and "#include" ----

int32_t scriptcompiler_FindDefine(const ScriptCompiler& c, const char* name)
{
    return c.defineNames.Find(name);
}

void scriptcompiler_ParseDefine(ScriptCompiler& c)
{
    scriptcompiler_AdvanceToken(c);
    // A name keeps at most SCRIPT_NAME_SIZE - 1 characters. Define names are indexed uncut, so
    // this check guards the copy.
    if (strlen(c.token) >= size_t(SCRIPT_NAME_SIZE))
        scriptcompiler_Error(c, "ParseDefine", "#define name \"%s\" exceeds %d characters!", c.token, SCRIPT_NAME_SIZE - 1);
    // Redefining a define is refused, and so is using a command's name.
    if (scriptcompiler_FindDefine(c, c.token) >= 0 || c.language.getCommandIndex(c.token) >= 0)
        scriptcompiler_Error(c, "ParseDefine", "Illegal #define name, \"%s\"!", c.token);
    ScriptDefine define;
    TEXT_Copy(define.name, c.token);
    scriptcompiler_AdvanceToken(c);
    const size_t base = c.constants.size();
    // EvaluateLevel writes no push for a constant. The value stays on the constant stack, where
    // EvaluateConstantExpression takes it and refuses anything that is not constant.
    scriptcompiler_EvaluateLevel(c, 1);
    define.value = scriptcompiler_EvaluateConstantExpression(c, base);
    // The new define's index is the list size before the push_back.
    c.defineNames.Add(define.name, int32_t(c.defines.size()));
    c.defines.push_back(define);
}

void scriptcompiler_ParseInclude(ScriptCompiler& c)
{
    scriptcompiler_AdvanceToken(c);
    const char* extension = TEXT_Extension(c.token);
    // A null step gives the message without a step name.
    if (!extension || !TEXT_EqualNoCase(extension, ".h"))
        scriptcompiler_Error(c, nullptr, "Only files ending in \".h\" can be used in #include statements!");
    char name[260];
    // The name is copied because c.token is overwritten while the header is parsed.
    TEXT_Copy(name, c.token);
    scriptcompiler_PushFile(c, true, name, c.record.folder);
    // Push saves the frame's line but leaves the parser's counter as it was, so the counter
    // restarts here for the new file.
    PARSER_SetLine(1);
    scriptcompiler_ParseFile(c);
    scriptcompiler_PopFile(c);
    // PopFile put the cursor back at the start of the file-name token that AdvanceToken saved.
    // This advance reads that name again, so c.token is what it was before the header was parsed.
    scriptcompiler_AdvanceToken(c);
}

// ---- bytecode writers ----

uint8_t scriptcompiler_Header(const ScriptCompiler& c, uint8_t header)
{
    // In a map language, headers from LOGICAL_OR up are shifted down by MAPSCRIPT_HEADER_SHIFT;
    // lower headers pass through unchanged.
    return c.language.isMap && header >= SCRIPT_OP_LOGICAL_OR ? uint8_t(header - MAPSCRIPT_HEADER_SHIFT) : header;
}

static void scriptcompiler_Reserve(ScriptCompiler& c, const char* step, uint32_t bytes)
{
    // The buffer has a fixed size. The comparison is >=, so written + bytes must stay below
    // SCRIPT_CODE_CAPACITY.
    if (c.written + bytes >= SCRIPT_CODE_CAPACITY)
        scriptcompiler_Fatal(c, step, "Time to realloc!");
}

static void scriptcompiler_Put(ScriptCompiler& c, uint32_t position, uint32_t value, int bytes)
{
    // Bytes go out low byte first, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < bytes; ++i)
        c.code[position + uint32_t(i)] = uint8_t(value >> (8 * i));
}

void scriptcompiler_WriteHeader(ScriptCompiler& c, uint8_t header)
{
    scriptcompiler_Reserve(c, "WriteHeaderToBuffer", 1);
    c.code[c.written++] = scriptcompiler_Header(c, header);
}

void scriptcompiler_WriteByte(ScriptCompiler& c, uint8_t value)
{
    scriptcompiler_Reserve(c, "WriteByteToBuffer", 1);
    c.code[c.written++] = value;
}

void scriptcompiler_WriteShort(ScriptCompiler& c, uint16_t value)
{
    scriptcompiler_Reserve(c, "WriteShortToBuffer", 2);
    scriptcompiler_Put(c, c.written, value, 2);
    c.written += 2;
}

void scriptcompiler_WriteDazu(ScriptCompiler& c, uint32_t value)
{
    scriptcompiler_Reserve(c, "WriteDazuToBuffer", 4);
    scriptcompiler_Put(c, c.written, value, 4);
    c.written += 4;
}

void scriptcompiler_WriteString(ScriptCompiler& c, const char* text)
{
    const size_t length = strlen(text);
    // The string is written as one byte holding the length plus 1, then the characters, then a 0.
    // For example, "hi" gives 3, 'h', 'i', 0.
    if (length >= size_t(SCRIPT_STRING_MAX + 1))
        scriptcompiler_Error(c, "WriteStringToBuffer", "String length exceeds %d characters!", SCRIPT_STRING_MAX + 1);
    scriptcompiler_Reserve(c, "WriteStringToBuffer", uint32_t(length) + 1);
    scriptcompiler_WriteByte(c, uint8_t(length + 1));
    for (size_t i = 0; i < length; ++i)
        scriptcompiler_WriteByte(c, uint8_t(text[i]));
    scriptcompiler_WriteByte(c, 0);
}

// Pushes a constant that belongs before code already written: expressions
// hold no jumps, so moving the code after the position moves no target.
void scriptcompiler_InsertPushInt(ScriptCompiler& c, uint32_t position, int32_t value)
{
    scriptcompiler_Reserve(c, "WriteHeaderToBuffer", 1);
    scriptcompiler_Reserve(c, "WriteDazuToBuffer", 5);
    // The code from position onward is shifted right by 5 bytes (the regions overlap, hence
    // memmove). The push then fills the gap.
    memmove(c.code + position + 5, c.code + position, c.written - position);
    c.code[position] = scriptcompiler_Header(c, SCRIPT_OP_PUSH_INT);
    scriptcompiler_Put(c, position + 1, uint32_t(value), 4);
    c.written += 5;
}

uint32_t scriptcompiler_WriteJump(ScriptCompiler& c, uint8_t header)
{
    scriptcompiler_WriteHeader(c, header);
    const uint32_t position = c.written;
    // The operand is a placeholder until Patch writes the real target at the returned position.
    scriptcompiler_WriteDazu(c, SCRIPT_CODE_ABSENT);
    // Only an unconditional jump ends a reachable path.
    if (header == SCRIPT_OP_JUMP)
        scriptcompiler_MarkUnconditional(c);
    return position;
}

void scriptcompiler_WriteJumpTo(ScriptCompiler& c, uint8_t header, uint32_t target)
{
    scriptcompiler_WriteHeader(c, header);
    scriptcompiler_WriteDazu(c, target);
    if (header == SCRIPT_OP_JUMP)
        scriptcompiler_MarkUnconditional(c);
}

void scriptcompiler_Patch(ScriptCompiler& c, uint32_t position, uint32_t target)
{
    scriptcompiler_Put(c, position, target, 4);
    // Each patched target is recorded, for the check of whether a switch body's end can be
    // reached.
    scriptcompiler_MarkTarget(c, target);
}

void scriptcompiler_MarkUnconditional(ScriptCompiler& c)
{
    // The mark is the offset just after the jump or return.
    c.lastUnconditionalEnd = c.written;
}

void scriptcompiler_MarkTarget(ScriptCompiler& c, uint32_t target)
{
    // Only the highest target is kept.
    if (target > c.lastTarget)
        c.lastTarget = target;
}

// ---- name lookups ----

std::string CScriptNameIndex::Key(const char* name) const
{
    // Keys are lowercased. With cut, only the first SCRIPT_NAME_SIZE - 1 characters count, so long
    // names that share those characters share a key.
    std::string key(name, m_cut ? strnlen(name, SCRIPT_NAME_SIZE - 1) : strlen(name));
    for (char& c : key)
        c = TEXT_ToLower(c);
    return key;
}

int32_t CScriptNameIndex::Find(const char* name) const
{
    const auto found = m_first.find(Key(name));
    return found == m_first.end() ? -1 : found->second;
}

void CScriptNameIndex::Add(const char* name, int32_t index)
{
    // emplace leaves an existing key alone, so a repeated name keeps its first index.
    m_first.emplace(Key(name), index);
}

// Names of functions and variables keep 31 characters, so a longer token
// is compared by its first 31.
static bool scriptcompiler_NameEquals(const char* stored, const char* token)
{
    return TEXT_CompareNoCaseN(stored, token, SCRIPT_NAME_SIZE - 1) == 0;
}

int32_t scriptcompiler_FindState(const ScriptCompiler& c, const char* name)
{
    return c.stateNames.Find(name);
}

int32_t scriptcompiler_FindFunction(const ScriptCompiler& c, const char* name)
{
    return c.functionNames.Find(name);
}

int32_t scriptcompiler_FindObjectVariable(const ScriptCompiler& c, const char* name)
{
    return c.variableNames.Find(name);
}

std::vector<ScriptVariableDef>* scriptcompiler_ScopeLocals(ScriptCompiler& c)
{
    // The first scope that is set is used; at most one is expected to be set.
    if (c.state)
        return &c.state->locals;
    if (c.function)
        return &c.function->locals;
    if (c.event)
        return &c.event->locals;
    return nullptr;
}

int32_t scriptcompiler_FindVariable(const std::vector<ScriptVariableDef>* list, const char* name)
{
    if (!list)
        return -1;
    // The search is a linear scan, and the first match wins.
    for (size_t i = 0; i < list->size(); ++i)
        if (scriptcompiler_NameEquals((*list)[i].name, name))
            return int32_t(i);
    return -1;
}
