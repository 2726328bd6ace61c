// The reader of the small content tables' definition files (chain
// finishers, colour codes, crosshairs, episodes, extra textures, kill chains
// and kill combos). Every file of a kind's folder, over all sources in
// order, is a sequence of records "{" key "=" value ... "}"; tokens before
// a record are skipped, and the kind's clear keyword among them empties the
// table read so far. A kind names its folder, the function its messages
// report, its clear keyword and its two messages, and applies its own keys.
// Every format error is fatal.
#pragma once

#include "core/parser.h"

struct DefinitionListMessages;
struct TextureRecord;

// A property name is kept to this many characters (and its terminator).
constexpr int CONTENTTABLE_KEY_SIZE = 32;

struct ContentTableKind {
    const char* folder;
    const char* function;
    const char* clearWord;
    // Formats with the function, the property and the file name.
    const char* missingEquals;
    const char* unknownProperty;
    void (*clear)();
    // A record starts with the kind's defaults.
    void (*begin)();
    // One property after its "=": reads its value (CONTENTTABLE_NextValue,
    // or a list) and applies it; false for a key the kind does not have.
    bool (*apply)(const char* key);
    // The record's "}": appended to the table.
    void (*end)();
};

// Reads every file of the kind's folder.
void CONTENTTABLE_ReadFolder(const ContentTableKind& kind);

// The value token of the property being applied ("" at the end of the text).
const char* CONTENTTABLE_NextValue();
// The value as a texture name: the record of category 0, null when none.
TextureRecord* CONTENTTABLE_Texture(const char* name);
// A list "{" a "," b ... "}" of count values for the property; a missing
// brace or comma is the fatal error of its format (each with the reading
// function and the key). False after the error.
bool CONTENTTABLE_ReadList(char (*values)[PARSER_TOKEN_SIZE], int count, const DefinitionListMessages& messages,
                           const char* key);
// The function that reports the messages of the file being read.
const char* CONTENTTABLE_Function();
