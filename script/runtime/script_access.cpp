#include "script/runtime/script_access.h"

#include "core/error.h"

static ScriptObjectAccess scriptaccess_objects;
static ScriptServiceAccess scriptaccess_services;
static ScriptWorldAccess scriptaccess_world;

void SCRIPTACCESS_SetObjectAccess(const ScriptObjectAccess* access)
{
    scriptaccess_objects = access ? *access : ScriptObjectAccess{};
}

void SCRIPTACCESS_SetServiceAccess(const ScriptServiceAccess* access)
{
    scriptaccess_services = access ? *access : ScriptServiceAccess{};
}

void SCRIPTACCESS_SetWorldAccess(const ScriptWorldAccess* access)
{
    scriptaccess_world = access ? *access : ScriptWorldAccess{};
}

const ScriptObjectAccess& SCRIPTACCESS_Objects()
{
    return scriptaccess_objects;
}

const ScriptServiceAccess& SCRIPTACCESS_Services()
{
    return scriptaccess_services;
}

const ScriptWorldAccess& SCRIPTACCESS_World()
{
    return scriptaccess_world;
}

void SCRIPTACCESS_NotAvailable(const char* caller, const char* entry)
{
    ERROR_ThrowError("%s: %s is not available!", caller, entry);
}
