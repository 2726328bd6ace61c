// The face-action script command table: 30 rows in bytecode order.
// FACEACTIONSCRIPTCOMMAND_Construct, _Destruct, _GetCommandIndex, _GetCommandName,
// _GetNumArguments, _GetReturnType, _GetNumCommands and _GetCommand.
#pragma once

#include "compiler/script_command.h"

SCRIPTCOMMAND_DECLARE_TABLE(FACEACTIONSCRIPTCOMMAND)
