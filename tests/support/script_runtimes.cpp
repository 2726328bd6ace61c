#include "tests/support/script_runtimes.h"

#include "script/compiler/ai_script_commands.h"
#include "script/compiler/weapon_script_commands.h"
#include "script/compiler/script_sets.h"
#include "script/runtime/script_dispatch.h"
#include "script/runtime/weapon_commands.h"

void TEST_ConstructScriptRuntimes()
{
    AISCRIPTCOMMAND_Construct();
    AISCRIPTCOMMAND_InstallHandlers();
    AISCRIPT_Construct();
    WEAPONSCRIPTCOMMAND_Construct();
    WEAPONSCRIPTCOMMAND_InstallHandlers();
    WEAPONSCRIPT_Construct();
}

void TEST_DestructScriptRuntimes()
{
    WEAPONSCRIPT_Destruct();
    WEAPONSCRIPTCOMMAND_Destruct();
    AISCRIPT_Destruct();
    AISCRIPTCOMMAND_Destruct();
}
