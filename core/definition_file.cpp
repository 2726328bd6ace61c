/*
 * Drives the record-style definition files through the tokenizer. DEFINITION_ReadFolder restarts
 * the package folder walk and, for each file found, opens it in the tokenizer and hands its name
 * to a parse function. That function can call DEFINITION_ParseRecords, whose reader callbacks pull
 * the tokens after each key with DEFINITION_ReadValue, DEFINITION_Expect and DEFINITION_ReadList.
 * All of these share the tokenizer's open file and current token.
 */
#include "core/definition_file.h"

#include "core/error.h"
#include "core/file.h"
#include "core/text.h"

#include <cstring>

void DEFINITION_ReadFolder(const char* folder, void (*parse)(const char* fileName))
{
    // The guard closes the tokenizer's file when parse unwinds by an exception, such as one from a
    // presenter that throws.
    struct ParserGuard {
        ~ParserGuard() { PARSER_CloseFile(); }
    } parserGuard;
    FILE_ResetDirectorySearch();
    for (FileSearchResult file = FILE_GetNextFileInDirectory(folder); file.found;
         file = FILE_GetNextFileInDirectory(folder)) {
        PARSER_OpenFile(file.entry->name, file.data);
        parse(file.entry->name);
        PARSER_CloseFile();
    }
}

const char* DEFINITION_NextToken()
{
    return PARSER_NextToken() ? PARSER_GetToken() : "";
}

void DEFINITION_ParseRecords(const DefinitionRecordReader& reader, const char* fileName)
{
    while (PARSER_NextToken()) {
        const char* token = PARSER_GetToken();
        // A token outside a record is dropped unless it equals the reader's clear word, compared
        // ignoring case; a null clearWord means that no word clears.
        if (token[0] != '{') {
            if (reader.clearWord && TEXT_EqualNoCase(token, reader.clearWord))
                reader.clear();
            continue;
        }
        reader.begin();
        for (;;) {
            if (!PARSER_NextToken())
                break;
            if (PARSER_GetToken()[0] == '}')
                break;
            // The key is copied because the property handler reads further tokens, after which the
            // text PARSER_GetToken gave may change.
            char key[PARSER_TOKEN_SIZE];
            TEXT_Copy(key, PARSER_GetToken());
            reader.property(key, fileName);
        }
        reader.end();
    }
}

bool DEFINITION_ReadValue(char (&value)[PARSER_TOKEN_SIZE], const char* missingEqualsFormat, const char* function,
                          const char* key, const char* fileName)
{
    if (strcmp(DEFINITION_NextToken(), "=") != 0) {
        ERROR_FatalError(missingEqualsFormat, function, key, fileName);
        return false;
    }
    TEXT_Copy(value, DEFINITION_NextToken());
    return true;
}

bool DEFINITION_Expect(const char* expected, const char* format, const char* function, const char* key,
                       const char* fileName)
{
    const char* token = DEFINITION_NextToken();
    const bool brace = expected[0] == '{' || expected[0] == '}';
    // Braces match on their first character only; any other expected token must match exactly.
    if (brace ? token[0] != expected[0] : strcmp(token, expected) != 0) {
        ERROR_FatalError(format, function, key, fileName);
        return false;
    }
    return true;
}

bool DEFINITION_ReadList(char (*values)[PARSER_TOKEN_SIZE], int count, const DefinitionListMessages& messages,
                         const char* function, const char* key)
{
    if (!DEFINITION_Expect("{", messages.expectedOpen, function, key))
        return false;
    // For a count of 3, this reads a value, ",", a value, ",", a value, "}"; a count of 0 or less
    // reads only the opening brace.
    for (int i = 0; i < count; i++) {
        TEXT_Copy(values[i], DEFINITION_NextToken());
        if (!DEFINITION_Expect(i + 1 < count ? "," : "}", i + 1 < count ? messages.expectedComma : messages.expectedClose,
                               function, key))
            return false;
    }
    return true;
}
