// The common shape of the definition files read through the tokenizer: a
// module walks the folder named after its kind and parses every file; a
// file is a sequence of records, each "{" properties "}", with the kind's
// clear keyword allowed between records to empty the module's table. Keys
// and keyword values are compared ignoring case; braces are recognised by
// the first character of a token.
#pragma once

#include "core/parser.h"

// Walks the folder of the package file system in walk order, opening each
// file in the tokenizer under its name, running parse and closing it again
// (also when a fatal error unwinds, as under tests).
void DEFINITION_ReadFolder(const char* folder, void (*parse)(const char* fileName));

struct DefinitionRecordReader {
    const char* clearWord;
    void (*clear)();
    // A record begins at its "{": its fields return to their defaults.
    void (*begin)();
    // One property whose key token was read; the handler reads the rest.
    void (*property)(const char* key, const char* fileName);
    // The record's "}" (or the end of the file inside the record): append.
    void (*end)();
};
// Reads the open file's records.
void DEFINITION_ParseRecords(const DefinitionRecordReader& reader, const char* fileName);

// The next token, or the empty string at the end of the text.
const char* DEFINITION_NextToken();
// Reads the next token, which must be "="; otherwise the fatal error
// format(function, key, fileName). Then reads the value into value (empty at
// the end of the text). False after the error.
bool DEFINITION_ReadValue(char (&value)[PARSER_TOKEN_SIZE], const char* missingEqualsFormat, const char* function,
                          const char* key, const char* fileName);
// Reads the next token; unless it equals expected (for braces: begins with
// it), the fatal error format(function, key, fileName). False after the
// error.
bool DEFINITION_Expect(const char* expected, const char* format, const char* function, const char* key,
                       const char* fileName = "");
// A list "{" a "," b "," c ... "}" of count values, each separator checked
// with the three formats (each with the function and the key).
struct DefinitionListMessages {
    const char* expectedOpen;
    const char* expectedComma;
    const char* expectedClose;
};
bool DEFINITION_ReadList(char (*values)[PARSER_TOKEN_SIZE], int count, const DefinitionListMessages& messages,
                         const char* function, const char* key);
