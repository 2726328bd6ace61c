// The AI script command table: 136 rows in bytecode order.
// AISCRIPTCOMMAND_Construct, _Destruct, _GetCommandIndex, _GetCommandName,
// _GetNumArguments, _GetReturnType, _GetNumCommands and _GetCommand.
#pragma once

#include "compiler/script_command.h"

SCRIPTCOMMAND_DECLARE_TABLE(AISCRIPTCOMMAND)
