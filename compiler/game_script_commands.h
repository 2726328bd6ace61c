// The game script command table: 18 rows in bytecode order.
// GAMESCRIPTCOMMAND_Construct, _Destruct, _GetCommandIndex, _GetCommandName,
// _GetNumArguments, _GetReturnType, _GetNumCommands and _GetCommand.
#pragma once

#include "compiler/script_command.h"

SCRIPTCOMMAND_DECLARE_TABLE(GAMESCRIPTCOMMAND)
