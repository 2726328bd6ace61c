// The weapon script command table: 44 rows in bytecode order.
// WEAPONSCRIPTCOMMAND_Construct, _Destruct, _GetCommandIndex, _GetCommandName,
// _GetNumArguments, _GetReturnType, _GetNumCommands and _GetCommand.
#pragma once

#include "compiler/script_command.h"

SCRIPTCOMMAND_DECLARE_TABLE(WEAPONSCRIPTCOMMAND)
