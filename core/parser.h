// The definition-file tokenizer. One state per thread: a reader opens a file,
// pulls tokens one at a time and closes it. The script compilers and the
// configuration file reader use the cursor entry points instead, which
// measure the next token at a cursor of their own.
//
// Blanks are space, tab, CR and LF. Each of ! % ( ) * + , / : ; < = > ^ is a
// token by itself, and so is '-' unless a digit follows it. "//" and "/*"
// open comments. A double quote opens a quoted token where a token starts.
// Every other byte is a word character, braces included.
#pragma once

#include "core/memory_file.h"

#include <cstdint>

constexpr int PARSER_TOKEN_SIZE = 256;
constexpr int PARSER_FAULT_SIZE = 512;

struct ParserState {
    const char* fileName;  // used only in messages; not copied
    const char* cursor;    // next character to scan
    uint32_t size;         // bytes of text
    char* buffer;          // the text and one NUL; owned by the tokenizer
    int32_t line;          // line feeds passed while skipping
    char token[PARSER_TOKEN_SIZE];
    char peekToken[PARSER_TOKEN_SIZE];
};

void PARSER_Init();
// Takes the stream's content into the tokenizer's own buffer and frees the
// stream's buffer. The line counter is not reset.
void PARSER_OpenFile(const char* fileName, CMemoryFile& stream);
void PARSER_CloseFile();
// Reads the next token; false at the end of the text.
bool PARSER_NextToken();
const char* PARSER_GetToken();
// The next token as PARSER_GetTokenLength measures it, without moving on;
// null when none is left.
const char* PARSER_PeekToken();
int32_t PARSER_GetLine();
void PARSER_SetLine(int32_t line);
// The name that the tokenizer's messages give for the text being read.
// PARSER_OpenFile sets it; readers that use the cursor entry points set it
// (and set it back) themselves. Not copied: it must live while it is set.
void PARSER_SetFileName(const char* fileName);
const char* PARSER_GetFileName();

// Skips blanks and comments at the caller's cursor (moving it), then answers
// the length of the token there without passing it: 2 for the operators
// != %= *= /= <= == >= ++ += -- -=, a quoted token with its quotes; 0 at the
// end of the text.
int32_t PARSER_GetTokenLength(const char** cursor);
// As PARSER_GetTokenLength, but an unquoted token runs to the end of the
// line or the start of a comment, blanks included.
int32_t PARSER_GetLineTokenLength(const char** cursor);
// The same for a reader that refuses a broken text rather than ending the
// program: an unclosed comment or quote answers -1 with the message that
// would have been fatal in fault.
int32_t PARSER_ReadLineTokenLength(const char** cursor, char (&fault)[PARSER_FAULT_SIZE]);
