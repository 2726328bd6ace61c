/*
 * Lists the game language's commands in bytecode order for the GAMESCRIPTCOMMAND operations
 * defined below; handlers start null and argument lists empty until the construct step. Names such
 * as changestate, delay and freezeaction also appear in other languages' tables, but each table is
 * searched on its own, so a row here has its own index and signature.
 */
#include "compiler/game_script_commands.h"

#include "compiler/script_record.h"

// Argument letters: b bool, i int, s string. The order is the bytecode's.
static ScriptCommand gamescriptcommand_commands[] = {
    {"changestate", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 0
    {"delay", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 1
    {"doreviveaction", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 2
    {"playweaponstartanimation", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 3
    {"playweaponvictoryanimation", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 4
    {"changemusic", nullptr, SCRIPT_TYPE_VOID, "sbi", {}}, // 5
    {"restartmusic", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 6
    {"stopmusic", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 7
    {"freezeaction", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 8
    {"setbosslifepercentage", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 9
    {"fadeoutmusic", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 10
    {"startintermission", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 11
    {"fadetocolor", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 12
    {"fadefromcolor", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 13
    {"restartmap", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 14
    {"addplayerflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 15
    {"clearplayerflag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 16
    {"startnewmapcutscene", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 17
};

// Appending at the end keeps every existing index, and the count follows the array's size.
SCRIPTCOMMAND_DEFINE_TABLE(GAMESCRIPTCOMMAND, gamescriptcommand_commands)
