/*
 * Keeps its own copy of the lent access table, hands it out by reference, and raises the error for
 * an entry nobody lent.
 */
#include "script/runtime/script_access.h"

#include "core/error.h"

static ScriptObjectAccess scriptaccess_objects;

void SCRIPTACCESS_SetObjectAccess(const ScriptObjectAccess* access)
{
    // Null value-initializes the copy, setting every entry to null, so each SCRIPT_OBJECT use
    // fails until a table is lent again.
    scriptaccess_objects = access ? *access : ScriptObjectAccess{};
}

const ScriptObjectAccess& SCRIPTACCESS_Objects()
{
    return scriptaccess_objects;
}

void SCRIPTACCESS_NotAvailable(const char* caller, const char* entry)
{
    ERROR_ThrowError("%s: %s is not available!", caller, entry);
}
