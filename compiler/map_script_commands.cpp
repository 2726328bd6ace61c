/*
 * Lists the map language's commands and defines the MAPSCRIPTCOMMAND operations over them below. A
 * row's position is its command index: delaytag is 1 because it follows delay, and inserting a row
 * before it would make compiled scripts run the wrong command. Handlers start null and argument
 * lists empty, and the argument count the compiler checks equals the signature's length only after
 * the construct step, so spawnobjectatmapspot then takes three. Shared names keep their own
 * signatures: changemusic here takes "sb" where the game table's takes "sbi", and fadeoutmusic
 * here returns a bool.
 */
#include "compiler/map_script_commands.h"

#include "compiler/script_record.h"

// Argument letters: b bool, i int, s string. The order is the bytecode's.
static ScriptCommand mapscriptcommand_commands[] = {
    {"delay", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 0
    {"delaytag", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 1
    {"loadspawnerobject", nullptr, SCRIPT_TYPE_VOID, "si", {}}, // 2
    {"isspawnerfinished", nullptr, SCRIPT_TYPE_BOOL, "i", {}}, // 3
    {"activateobject", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 4
    {"deactivateobject", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 5
    {"setpatrolpoint", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 6
    {"movething", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 7
    {"countmonsterbytag", nullptr, SCRIPT_TYPE_INT, "i", {}}, // 8
    {"setvolumetricfogcolor", nullptr, SCRIPT_TYPE_VOID, "iiiii", {}}, // 9
    {"setvolumetricfogrange", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 10
    {"disablevolumetricfog", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 11
    {"setgradientfogcolor", nullptr, SCRIPT_TYPE_VOID, "iiiii", {}}, // 12
    {"setgradientfogrange", nullptr, SCRIPT_TYPE_VOID, "iiii", {}}, // 13
    {"disablegradientfog", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 14
    {"revertfaceaction", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 15
    {"destroyfaceaction", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 16
    {"attachmapobjecttofaceaction", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 17
    {"getdifficulty", nullptr, SCRIPT_TYPE_INT, "", {}}, // 18
    {"getgamemode", nullptr, SCRIPT_TYPE_INT, "", {}}, // 19
    {"addflag", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 20
    {"clearflag", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 21
    {"setfacescrolling", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 22
    {"spawnobjectatmapspot", nullptr, SCRIPT_TYPE_VOID, "sii", {}}, // 23
    {"destroyobject", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 24
    {"removecorpse", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 25
    {"setplayerviewtarget", nullptr, SCRIPT_TYPE_VOID, "iii", {}}, // 26
    {"switchcamera", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 27
    {"revertcamera", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 28
    {"freezeaction", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 29
    {"allowskip", nullptr, SCRIPT_TYPE_VOID, "b", {}}, // 30
    {"ignorelight", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 31
    {"sendmapobjectevent", nullptr, SCRIPT_TYPE_VOID, "is", {}}, // 32
    {"precachemusic", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 33
    {"changemusic", nullptr, SCRIPT_TYPE_VOID, "sb", {}}, // 34
    {"startcutscene", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 35
    {"iscutsceneactive", nullptr, SCRIPT_TYPE_BOOL, "", {}}, // 36
    {"setnewmapcutscene", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 37
    {"setnextmapstoryboard", nullptr, SCRIPT_TYPE_VOID, "s", {}}, // 38
    {"fadeoutmusic", nullptr, SCRIPT_TYPE_BOOL, "i", {}}, // 39
    {"setnumsections", nullptr, SCRIPT_TYPE_VOID, "i", {}}, // 40
    {"completesection", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 41
    {"zoomviewin", nullptr, SCRIPT_TYPE_VOID, "ii", {}}, // 42
    {"zoomviewout", nullptr, SCRIPT_TYPE_VOID, "", {}}, // 43
};

// The count follows the array, 44 rows numbered 0 to 43 as the trailing comments show; a command
// added at the end takes index 44 without moving any earlier one.
SCRIPTCOMMAND_DEFINE_TABLE(MAPSCRIPTCOMMAND, mapscriptcommand_commands)
