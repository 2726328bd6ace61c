/*
 * Backs every language's command table. The construct step turns each row's signature into
 * parameter types and the destruct step empties them. Names are found by a linear scan that
 * ignores case and answers the first match.
 */
#include "compiler/script_command.h"

#include "core/text.h"
#include "compiler/script_record.h"

void SCRIPTCOMMAND_FillArgumentTypes(ScriptCommand* rows, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        std::vector<uint32_t>& types = rows[i].argumentTypes;
        types.clear();
        for (const char* letter = rows[i].signature; *letter; ++letter) {
            switch (*letter) {
            case 'b': types.push_back(SCRIPT_PARAM_BOOL); break;
            case 'i': types.push_back(SCRIPT_PARAM_INT); break;
            case 'f': types.push_back(SCRIPT_PARAM_FLOAT); break;
            // Every other letter, s included, becomes a string, so each letter yields exactly one
            // entry: "siii" gives string, int, int, int.
            default: types.push_back(SCRIPT_PARAM_STRING); break;
            }
        }
    }
}

void SCRIPTCOMMAND_ClearArgumentTypes(ScriptCommand* rows, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        rows[i].argumentTypes.clear();
}

int32_t SCRIPTCOMMAND_FindCommand(const ScriptCommand* rows, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
        if (TEXT_EqualNoCase(rows[i].name, name))
            return i;
    return -1;
}
