/*
 * Turns a text held in one NUL-ended buffer into tokens for definition and script readers.
 * PARSER_OpenFile copies a stream into the thread's own ParserState. PARSER_NextToken then skips
 * blanks and comments and copies each token into the state's token array, and PARSER_CloseFile
 * frees the buffer. The cursor entry points only measure a token at a cursor the caller owns,
 * sharing the skipping and measuring helpers, the line counter and the file name with that path.
 * An unclosed comment or quote is fatal unless a fault buffer comes in through
 * PARSER_ReadLineTokenLength.
 */
#include "core/parser.h"

#include "core/error.h"
#include "core/text.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Each thread tokenizes on its own: the map loading thread compiles map
// scripts while the main thread may read definitions.
static thread_local ParserState parser_state;

static bool parser_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads at[1] only when at[0] is '-', so the NUL after the text keeps that read inside the buffer.
static bool parser_IsPunctuation(const char* at)
{
    switch (at[0]) {
    case '!': case '%': case '(': case ')': case '*': case '+': case ',': case '/':
    case ':': case ';': case '<': case '=': case '>': case '^':
        return true;
    case '-':
        return !(at[1] >= '0' && at[1] <= '9');
    default:
        return false;
    }
}

static bool parser_StartsComment(const char* at)
{
    return at[0] == '/' && (at[1] == '/' || at[1] == '*');
}

static const char* parser_FileName()
{
    return parser_state.fileName ? parser_state.fileName : "";
}

// A fault of the text: fatal, or, where the caller keeps faults (fault not
// null), its message left there.
__attribute__((format(printf, 2, 3))) static void parser_Fault(char* fault, const char* format, ...)
{
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    if (fault)
        TEXT_Copy(fault, PARSER_FAULT_SIZE, text);
    else
        ERROR_FatalError("%s", text);
}

// Passes blanks and comments, counting line feeds. False after a fault.
static bool parser_Skip(const char*& cursor, char* fault = nullptr)
{
    for (;;) {
        const char c = *cursor;
        // A CR LF pair counts once: CR is a plain blank and only LF advances the line.
        if (c == '\n') {
            ++parser_state.line;
            ++cursor;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++cursor;
        } else if (c == '/' && cursor[1] == '*') {
            cursor += 2;
            while (!(cursor[0] == '*' && cursor[1] == '/')) {
                if (*cursor == 0) {
                    parser_Fault(fault, "%s: Unexpected end of file when parsing \"%s\"!", "parser_SkipSlashStarComment",
                                 parser_FileName());
                    return false;
                }
                if (*cursor == '\n')
                    ++parser_state.line;
                ++cursor;
            }
            cursor += 2;
        } else if (c == '/' && cursor[1] == '/') {
            // Stops before the line end, so the next pass of the loop counts its LF.
            while (*cursor && *cursor != '\r' && *cursor != '\n')
                ++cursor;
        } else {
            return true;
        }
    }
}

// Length of the quoted token at cursor, both quotes included; a fault (0)
// at a line end or the end of the text before the closing quote.
static int32_t parser_QuotedLength(const char* cursor, char* fault = nullptr)
{
    // Starts at 1 to pass the opening quote; for "ab" the closing quote sits at index 3 and 4 is
    // answered.
    int32_t length = 1;
    for (;; ++length) {
        const char c = cursor[length];
        if (c == '"')
            return length + 1;
        if (c == '\r' || c == '\n') {
            parser_Fault(fault, "%s: New line found in quote in \"%s\"!", "parser_ProcessQuoteToken", parser_FileName());
            return 0;
        }
        if (c == 0) {
            parser_Fault(fault, "%s: Unexpected end of file found in quote in \"%s\"!", "parser_ProcessQuoteToken",
                         parser_FileName());
            return 0;
        }
    }
}

// A word may begin with '-' before a digit ("-12"), but a '-' inside a word
// always ends it, so "x-1" is the two tokens x and -1.
static int32_t parser_WordLength(const char* cursor)
{
    int32_t length = 0;
    while (cursor[length] && !parser_IsBlank(cursor[length]) && !parser_IsPunctuation(cursor + length) &&
           !parser_StartsComment(cursor + length) && !(length > 0 && cursor[length] == '-'))
        ++length;
    return length;
}

void PARSER_Init()
{
    // The line counter is left as it is; callers set it with PARSER_SetLine.
    parser_state.fileName = nullptr;
    parser_state.cursor = nullptr;
    parser_state.size = 0;
    // Calling this twice is harmless: the second call frees a null pointer.
    free(parser_state.buffer);
    parser_state.buffer = nullptr;
}

void PARSER_OpenFile(const char* fileName, CMemoryFile& stream)
{
    // A stream without data counts as empty: the buffer then holds only the NUL, and the first
    // PARSER_NextToken answers false.
    const int32_t size = stream.GetData() ? stream.GetSize() : 0;
    char* buffer = static_cast<char*>(malloc(size_t(size) + 1));
    if (!buffer) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", "PARSER_OpenFile", size + 1);
        return;
    }
    if (size > 0)
        memcpy(buffer, stream.GetData(), size_t(size));
    // Every scan stops at this NUL, and the one-character lookahead of the helpers relies on it.
    buffer[size] = 0;
    stream.Close();
    // The old text is freed only after the new one is copied, so a failed allocation leaves the
    // previous text in place.
    free(parser_state.buffer);
    parser_state.buffer = buffer;
    parser_state.cursor = buffer;
    parser_state.size = uint32_t(size);
    parser_state.fileName = fileName;
}

void PARSER_CloseFile()
{
    PARSER_Init();
}

bool PARSER_NextToken()
{
    ParserState& s = parser_state;
    // Cleared first so the token reads empty after any false answer.
    s.token[0] = 0;
    if (!s.cursor)
        return false;
    parser_Skip(s.cursor);
    if (*s.cursor == 0)
        return false;
    // One character only, unlike PARSER_GetTokenLength, so "==" comes out as two "=" tokens.
    if (parser_IsPunctuation(s.cursor)) {
        s.token[0] = *s.cursor++;
        s.token[1] = 0;
        return true;
    }
    const bool quoted = *s.cursor == '"';
    const char* start = quoted ? s.cursor + 1 : s.cursor;
    // A quoted token loses both quotes: "ab" measures 4, so length is 2 and start skips the
    // opening quote.
    const int32_t length = quoted ? parser_QuotedLength(s.cursor) - 2 : parser_WordLength(s.cursor);
    // A quote fault measures 0, which gives -2 here.
    if (length < 0)
        return false;
    if (length >= PARSER_TOKEN_SIZE - 1) { // a token holds at most 254 characters
        ERROR_FatalError("%s: Token length exceeds %d in file %s!", quoted ? "parser_ProcessQuoteToken" : "PARSER_NextToken",
                         PARSER_TOKEN_SIZE, parser_FileName());
        return false;
    }
    memcpy(s.token, start, size_t(length));
    s.token[length] = 0;
    // Passes the token and, for a quoted one, its closing quote too.
    s.cursor = start + length + (quoted ? 1 : 0);
    return true;
}

const char* PARSER_GetToken()
{
    return parser_state.token;
}

const char* PARSER_PeekToken()
{
    ParserState& s = parser_state;
    if (!s.cursor)
        return nullptr;
    // Works on a copy of the cursor and restores the line counter, so a peek leaves the reading
    // position and PARSER_GetLine as they were; the peeked text keeps a quoted token's quotes and
    // a two-character operator whole.
    const char* cursor = s.cursor;
    const int32_t line = s.line;
    const int32_t length = PARSER_GetTokenLength(&cursor);
    s.line = line;
    if (length <= 0)
        return nullptr;
    TEXT_CopyBytes(s.peekToken, sizeof(s.peekToken), cursor, size_t(length));
    return s.peekToken;
}

int32_t PARSER_GetLine()
{
    return parser_state.line;
}

void PARSER_SetLine(int32_t line)
{
    parser_state.line = line;
}

int32_t PARSER_GetTokenLength(const char** cursor)
{
    // Moves the caller's cursor past blanks and comments, so the token is the length bytes at
    // *cursor afterwards.
    parser_Skip(*cursor);
    const char* at = *cursor;
    if (*at == 0)
        return 0;
    if (parser_IsPunctuation(at)) {
        // Only the first two characters are compared: "<=" answers 2, while "<>" answers 1.
        static const char* const operators[] = {"!=", "%=", "*=", "/=", "<=", "==", ">=", "++", "+=", "--", "-="};
        for (const char* op : operators)
            if (at[0] == op[0] && at[1] == op[1])
                return 2;
        return 1;
    }
    if (*at == '"')
        return parser_QuotedLength(at);
    return parser_WordLength(at);
}

// The line reader of both entry points below; -1 after a fault.
static int32_t parser_LineTokenLength(const char** cursor, char* fault)
{
    // An unclosed comment, with a fault buffer given, answers -1 and leaves the message in fault.
    if (!parser_Skip(*cursor, fault))
        return -1;
    const char* at = *cursor;
    if (*at == '"') {
        const int32_t length = parser_QuotedLength(at, fault);
        return length > 0 ? length : -1;
    }
    // Blanks inside the line belong to the token: for name value // x it is 11, the space before
    // the comment included.
    int32_t length = 0;
    while (at[length] && at[length] != '\r' && at[length] != '\n' && !parser_StartsComment(at + length))
        ++length;
    return length;
}

int32_t PARSER_GetLineTokenLength(const char** cursor)
{
    const int32_t length = parser_LineTokenLength(cursor, nullptr);
    // -1 becomes 0, so the caller sees a fault as the end of the text.
    return length < 0 ? 0 : length;
}

int32_t PARSER_ReadLineTokenLength(const char** cursor, char (&fault)[PARSER_FAULT_SIZE])
{
    // Cleared first, so an empty fault after the call means none was met.
    fault[0] = 0;
    return parser_LineTokenLength(cursor, fault);
}

void PARSER_SetFileName(const char* fileName)
{
    // Only the pointer is stored; PARSER_OpenFile overwrites it.
    parser_state.fileName = fileName;
}

const char* PARSER_GetFileName()
{
    return parser_state.fileName;
}
