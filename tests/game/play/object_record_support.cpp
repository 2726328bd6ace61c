/*
 * Drives an object type's own callbacks from tests: an objectdef entry is fed through the parser
 * from an in-memory stream, a record is written to a memory file and read back into a new object,
 * and a script variable is read from a script state by name.
 */
#include "tests/game/play/object_record_support.h"

#include "core/memory_file.h"
#include "core/parser.h"
#include "core/text.h"
#include "compiler/script_record.h"
#include "game/script/script_state.h"
#include "game/script/script_value.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <cstring>

bool TEST_ParseEntry(ObjectType* type, const char* key, const std::string& text, bool takesValue)
{
    CMemoryFile stream;
    stream.Write(text.data(), int32_t(text.size()));
    stream.Seek(0, 0);
    PARSER_OpenFile("test.txt", stream);
    std::string value;
    // Only the first token becomes the value, and whatever follows stays open in the parser, so
    // ParseEntry has to run before PARSER_CloseFile.
    if (takesValue && PARSER_NextToken())
        value = PARSER_GetToken();
    const bool taken = type->ParseEntry(type, key, value.c_str(), true);
    PARSER_CloseFile();
    return taken;
}

std::string TEST_SaveRecord(CObject* object)
{
    CMemoryFile stream;
    object->type->Save(object, stream);
    const std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

CObject* TEST_LoadRecord(ObjectType* type, const std::string& bytes)
{
    // AttachBuffer takes a writable pointer, so the const input is copied; the copy lives until
    // the function returns, after Load and AfterLoad have read it.
    std::string copy = bytes;
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(copy.data()), int32_t(copy.size()));
    CObject* object = OBJECT_CreateObject(type);
    type->Load(object, stream);
    type->AfterLoad(object);
    return object;
}

int32_t TEST_ScriptVariable(const ScriptRecord* script, const ScriptState& state, const char* name)
{
    if (!script)
        return -1;
    const std::vector<ScriptVariableDef>& variables = script->variables;
    for (size_t i = 0; i < variables.size(); ++i)
        if (TEXT_EqualNoCase(variables[i].name, name))
            return SCRIPTVALUE_GetInt(state.variables[uint32_t(i)]);
    return -1;
}

