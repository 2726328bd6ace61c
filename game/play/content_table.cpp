/*
 * Drives the reading of one content-table kind: CONTENTTABLE_ReadFolder makes the kind current for
 * the whole folder, each file goes to contenttable_Parse, which hands the kind's clear, begin and
 * end steps to the record reader, and every property passes through contenttable_Property to the
 * kind's apply. The current kind is shared state: CONTENTTABLE_Function and, through it,
 * CONTENTTABLE_ReadList report its function name, so both belong inside a kind's apply while its
 * folder is being read.
 */
#include "game/play/content_table.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"
#include "core/texture.h"

// The kind being read; the tables are read one at a time at start-up.
static const ContentTableKind* contenttable_kind = nullptr;

static void contenttable_Property(const char* token, const char* fileName)
{
    const ContentTableKind& kind = *contenttable_kind;
    // The key is copied before the "=" is read, and it holds the name to at most 31 characters and
    // its terminator.
    char key[CONTENTTABLE_KEY_SIZE];
    TEXT_Copy(key, token);
    // Without the "=" the kind's missing-equals message is reported and no value is applied.
    if (!DEFINITION_Expect("=", kind.missingEquals, kind.function, key, fileName))
        return;
    // A key the kind does not have is fatal, with the kind's own message naming the function, key
    // and file.
    if (!kind.apply(key))
        ERROR_FatalError(kind.unknownProperty, kind.function, key, fileName);
}

// The kind stays current while its files are read.
struct ContentTableScope {
    // The outer kind is taken before the constructor body replaces it, so the destructor puts the
    // previous kind back even when reading leaves by an exception.
    const ContentTableKind* outer = contenttable_kind;
    explicit ContentTableScope(const ContentTableKind& kind) { contenttable_kind = &kind; }
    ~ContentTableScope() { contenttable_kind = outer; }
};

static void contenttable_Parse(const char* fileName)
{
    const ContentTableKind& kind = *contenttable_kind;
    // The record reader: the clear word and clear step, the begin step at "{", each property
    // through contenttable_Property, and the end step at "}".
    const DefinitionRecordReader reader = {kind.clearWord, kind.clear, kind.begin, contenttable_Property, kind.end};
    DEFINITION_ParseRecords(reader, fileName);
}

void CONTENTTABLE_ReadFolder(const ContentTableKind& kind)
{
    const ContentTableScope scope(kind);
    DEFINITION_ReadFolder(kind.folder, contenttable_Parse);
}

const char* CONTENTTABLE_NextValue()
{
    return DEFINITION_NextToken();
}

TextureRecord* CONTENTTABLE_Texture(const char* name)
{
    return TEXTURE_FindTexture(name, TEXTURE_GENERAL);
}

bool CONTENTTABLE_ReadList(char (*values)[PARSER_TOKEN_SIZE], int count, const DefinitionListMessages& messages,
                           const char* key)
{
    return DEFINITION_ReadList(values, count, messages, CONTENTTABLE_Function(), key);
}

const char* CONTENTTABLE_Function()
{
    // "" when no kind is being read.
    return contenttable_kind ? contenttable_kind->function : "";
}
