/*
 * Lists the face-action language's commands as a static array. A row's position is the operand of
 * the command header, and the macro at the end defines the FACEACTIONSCRIPTCOMMAND operations over
 * the array. Each row starts with no handler and an empty argument list. The construct step fills
 * that list from the signature letters, so the argument counts the compiler reads are zero until
 * it has run. Inserting or reordering rows renumbers every later command in bytecode that is
 * already compiled.
 */
#include "compiler/face_action_script_commands.h"

#include "compiler/script_record.h"

// Argument letters: b bool, i int, s string. The order is the bytecode's.
static ScriptCommand faceactionscriptcommand_commands[] = {
    {"changestate", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 0
    {"delay", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 1
    {"moveface", nullptr, SCRIPT_TYPE_INT, "iiiii", {}}, // 2
    {"movefacecircular", nullptr, SCRIPT_TYPE_INT, "iiiii", {}}, // 3
    {"scrollface", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 4
    {"getargument", nullptr, SCRIPT_TYPE_INT, "i", {}}, // 5
    {"getstringargument", nullptr, SCRIPT_TYPE_STRING, "i", {}}, // 6
    {"getintproperty", nullptr, SCRIPT_TYPE_INT, "s", {}}, // 7
    {"destroyself", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 8
    {"restoreself", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 9
    {"exitmap", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 10
    {"exitmapspecial", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 11
    {"executemapscript", nullptr, SCRIPT_TYPE_VOID, "sssss", {}}, // 12
    {"thrust", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 13
    {"thrusty", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 14
    {"thrusttowardsobject", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 15
    {"teleport", nullptr, SCRIPT_TYPE_VOID, "ib", {}}, // 16
    {"doscreenshake", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 17
    {"killblockedobjects", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 18
    {"killactivator", nullptr, SCRIPT_TYPE_VOID, "b", {}}, // 19
    {"playsound", nullptr, SCRIPT_TYPE_VOID, "siii", {}}, // 20
    {"stopsounds", nullptr, SCRIPT_TYPE_VOID, "b", {}}, // 21
    {"getsoundlength", nullptr, SCRIPT_TYPE_INT, "s", {}}, // 22
    {"addflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 23
    {"clearflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 24
    {"setfacealpha", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 25
    {"addfaceflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 26
    {"clearfaceflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 27
    {"activatecheckpoint", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 28
    {"setzonetype", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 29
};

// The row count comes from sizeof, so appending a row needs no other change; GetCommandIndex
// matches names without regard to case and answers the first matching row.
SCRIPTCOMMAND_DEFINE_TABLE(FACEACTIONSCRIPTCOMMAND, faceactionscriptcommand_commands)
