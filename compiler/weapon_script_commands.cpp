/*
 * Defines the weapon script command table. Each row gives a command's name, its return type and
 * one argument letter per parameter, and the row's position is the command's number in the
 * bytecode. For example, "slashattack" is number 20: it takes four ints and a bool and returns an
 * int. The array is handed to SCRIPTCOMMAND_DEFINE_TABLE, which builds the WEAPONSCRIPTCOMMAND
 * functions that the header declares through SCRIPTCOMMAND_DECLARE_TABLE.
 */
#include "compiler/weapon_script_commands.h"

#include "compiler/script_record.h"

// Argument letters: b bool, i int, s string. The order is the bytecode's.
static ScriptCommand weaponscriptcommand_commands[] = {
    {"changestate", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 0
    {"rand", nullptr, SCRIPT_TYPE_INT, "ii", {}}, // 1
    {"setanimation", nullptr, SCRIPT_TYPE_VOID, "sii", {}}, // 2
    {"setsecondaryanimation", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 3
    {"setbonerotation", nullptr, SCRIPT_TYPE_VOID, "sib", {}}, // 4
    {"rampanimationspeed", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 5
    {"delay", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 6
    {"isplayerfiring", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 7
    {"isplayeridle", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 8
    {"isplayermoving", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 9
    {"isplayerdead", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 10
    {"isplayerchainfinishing", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 11
    {"ischainfinisheravailable", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 12
    {"endkillchain", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 13
    {"setspawnposition", nullptr, SCRIPT_TYPE_VOID, "ibs", {}}, // 14
    {"setspawnpositionatbone", nullptr, SCRIPT_TYPE_VOID, "sbs", {}}, // 15
    {"setimpacthandler", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 16
    {"sethitscantrail", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 17
    {"hitscanattack", nullptr, SCRIPT_TYPE_VOID, "iiiii", {}}, // 18
    {"projectileattack", nullptr, SCRIPT_TYPE_VOID, "siii", {}}, // 19
    {"slashattack", nullptr, SCRIPT_TYPE_INT, "iiiib", {}}, // 20
    {"spawnparticles", nullptr, SCRIPT_TYPE_VOID, "sibii", {}}, // 21
    {"spawnmuzzleparticles", nullptr, SCRIPT_TYPE_VOID, "sibii", {}}, // 22
    {"checkammo", nullptr, SCRIPT_TYPE_INT, "i", {}}, // 23
    {"depleteammo", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 24
    {"isreloadpossible", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 25
    {"reloadclip", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 26
    {"partialreloadclip", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 27
    {"changetobestweapon", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 28
    {"playsound", nullptr, SCRIPT_TYPE_VOID, "siii", {}}, // 29
    {"dodynamiclight", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 30
    {"setdynamiclightradius", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 31
    {"setdynamiclightintensity", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 32
    {"setdynamiclightduration", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 33
    {"setdynamiclightcolor", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 34
    {"rumblegamepad", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 35
    {"alertmonsters", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 36
    {"stopsounds", nullptr, SCRIPT_TYPE_VOID, "b", {}}, // 37
    {"allowweaponswitching", nullptr, SCRIPT_TYPE_VOID, "b", {}}, // 38
    {"doscreenshake", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 39
    {"raiseanimationfinished", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 40
    {"victoryanimationfinished", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 41
    {"changetovictorymesh", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 42
    {"setchainfinisherprogress", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 43
};

// Because a row's index is its bytecode number, inserting, removing or reordering a row renumbers
// every later command and changes the meaning of bytecode compiled against the old order.
// Appending a row at the end leaves every existing number as it is.
SCRIPTCOMMAND_DEFINE_TABLE(WEAPONSCRIPTCOMMAND, weaponscriptcommand_commands)
