// The map script command table: 44 rows in bytecode order.
// MAPSCRIPTCOMMAND_Construct, _Destruct, _GetCommandIndex, _GetCommandName,
// _GetNumArguments, _GetReturnType, _GetNumCommands and _GetCommand.
#pragma once

#include "compiler/script_command.h"

SCRIPTCOMMAND_DECLARE_TABLE(MAPSCRIPTCOMMAND)
