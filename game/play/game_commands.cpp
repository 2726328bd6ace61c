// The 18 commands of the game script: its state and waits, reviving or
// ending the game, the weapon's start and victory animations, music and
// fades, the freeze-action word, the boss's life, intermissions, the
// player's flags, cutscenes and restarting the map in place.
#include "game/play/game_commands.h"

#include "core/error.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/script_commands.h"
#include "game/play/weapon_object.h"
#include "compiler/game_script_commands.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/script/weapon_script.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"

using GameCall = ScriptCall<SCRIPT_LANGUAGE_GAME>;

// Reads one integer, the index of the state to enter, and pops the argument frame before
// switching. __func__ is passed so the shared helper can name this handler in what it reports.
static void gamescriptcommand_ChangeState(CObject*, MapScriptThread*)
{
    ScriptArguments args = GameCall::Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    SCRIPTCOMMAND_ChangeState(__func__, GameCall::State(), GameCall::Script(), index);
}

// The wait is stored on the shared game-script state, not on the calling object. Both handler
// parameters are ignored.
static void gamescriptcommand_Delay(CObject*, MapScriptThread*)
{
    ScriptArguments args = GameCall::Args(1);
    GameCall::State().delay = uint32_t(args.Int(0));
    args.Pop();
}

// There are three outcomes. A player with lives left is revived. Otherwise game over starts when
// the replay recording state is 0. With a nonzero recording state, the session goes back to the
// main menu.
static void gamescriptcommand_DoReviveAction(CObject*, MapScriptThread*)
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (player && player->lives != 0) {
        PLAYER_RevivePlayer();
    } else if (REPLAY_GetRecordingState() == 0) {
        GAMEOVER_Start();
    } else {
        // Textures are precached and ticks resynced before teardown. "returned to menu" is sent
        // while the map is still loaded. The menu opens last, after the map, intermission, game
        // over, carried state and recording have all been cleared.
        MENU_PrecacheTextures();
        MAIN_ResyncTicks();
        GAMESCRIPT_SendEvent("returned to menu");
        // The recorded run ends here, and its map with it: left loaded, it
        // went on being drawn behind the main menu, every frame.
        MAP_UnloadMap();
        INTERMISSION_Reset();
        GAMEOVER_Stop();
        PLAYER_ClearCarriedState();
        REPLAY_DiscardRecording();
        MENU_OpenMainMenu();
    }
}

// The player's current weapon with a script, or null.
static CWeaponObject* gamecommand_Weapon()
{
    // A weapon without a script counts as none, so both weapon-animation commands do nothing for
    // it.
    const CPlayer* player = PLAYER_GetPlayer();
    CWeaponObject* weapon = player ? WEAPONOBJECT_Get(player->currentWeapon) : nullptr;
    return weapon && weapon->script ? weapon : nullptr;
}

// Reports false when there is no scripted weapon or its script has no "start" state. Otherwise it
// sends the weapon's script straight into that state and reports true.
static void gamescriptcommand_PlayWeaponStartAnimation(CObject*, MapScriptThread*)
{
    CWeaponObject* weapon = gamecommand_Weapon();
    const ScriptRecord* script = weapon ? weapon->script : nullptr;
    const int32_t index = script ? SCRIPTSTATE_FindState(*script, "start") : -1;
    if (index < 0) {
        GameCall::SetBool(false);
        return;
    }
    const ScriptStateDef& start = script->states[size_t(index)];
    // The state is entered at its on-enter code when present, else at its main loop. A state with
    // neither is an error.
    const uint32_t entry = start.onenter != SCRIPT_CODE_ABSENT ? start.onenter : start.mainloop;
    if (entry == SCRIPT_CODE_ABSENT)
        ERROR_ThrowError("%s: No main loop found in script \"%s\"!", __func__, script->name);
    SOUND_StopSounds(nullptr, true, 1);
    // State, program counter and delay are written directly rather than sent as an event. The
    // weapon script therefore restarts at the entry point at once, with any pending wait cleared.
    ScriptState& state = weapon->scriptState;
    state.currentState = uint32_t(index);
    state.programCounter = entry;
    state.delay = 0;
    GameCall::SetBool(true);
}

static void gamescriptcommand_PlayWeaponVictoryAnimation(CObject*, MapScriptThread*)
{
    // Unlike the start animation, "victory" is delivered as an ordinary event, and the command
    // sets no result.
    if (CWeaponObject* weapon = gamecommand_Weapon())
        WEAPONSCRIPT_SendEvent(weapon->script, weapon->scriptState, "victory");
}

static void gamescriptcommand_ChangeMusic(CObject*, MapScriptThread*)
{
    // There are three arguments: the music name, copied into a 128-byte buffer, a loop flag passed
    // on as 1 or 0, and a group number.
    ScriptArguments args = GameCall::Args(3);
    char name[128];
    args.String(0, name);
    const bool loop = args.Bool(1);
    const int32_t group = args.Int(2);
    args.Pop();
    SOUND_PlayMusic(name, loop ? 1 : 0, uint32_t(group));
}

// The current map's own music again, or silence when it names none.
static void gamecommand_RestartMusic()
{
    // Music also stops when no map info is available at all, not only when its music name is
    // empty.
    const MapListEntry* entry = MAP_GetMapInfo();
    if (entry && entry->info.music[0])
        SOUND_PlayMusic(entry->info.music, 1, 3);
    else
        SOUND_StopMusic();
}

static void gamescriptcommand_RestartMusic(CObject*, MapScriptThread*)
{
    gamecommand_RestartMusic();
}

static void gamescriptcommand_StopMusic(CObject*, MapScriptThread*)
{
    SOUND_StopMusic();
}

static void gamescriptcommand_FreezeAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = GameCall::Args(1);
    const int32_t allowed = args.Int(0);
    args.Pop();
    // The integer goes through the shared helper to become the freeze word that the game script
    // keeps.
    GAMESCRIPT_SetFreezeAction(SCRIPTCOMMAND_FreezeWord(allowed));
}

static void gamescriptcommand_SetBossLifePercentage(CObject*, MapScriptThread*)
{
    ScriptArguments args = GameCall::Args(1);
    const int32_t percent = args.Int(0);
    args.Pop();
    // Only the first MeshMapObject that is not removed and has map flag bit 0x10000 is handled.
    // The loop returns after it even if it has no CMapObject, and nothing happens when none
    // matches.
    CObjectIterator meshes("MeshMapObject");
    for (CObject* object = meshes.Next(); object; object = meshes.Next()) {
        const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
        if ((object->flags & OBJECT_FLAG_REMOVED) || !mapObject || !(mapObject->GetFlags() & 0x10000))
            continue;
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(object->type);
        // The type's default health is scaled by the percentage in double precision, then clamped
        // to the int32 range before truncation. For example, 150 at 33 percent gives 49.5, stored
        // as 49. With no defaults the result is 0.
        const double health = double(defaults ? defaults->health : 0) * (percent / 100.0);
        if (CMapObject* boss = MAPOBJECT_GetMapObject(object))
            boss->health = health >= 2147483647.0    ? INT32_MAX
                           : health <= -2147483648.0 ? INT32_MIN
                                                     : int32_t(health);
        return;
    }
}

static void gamescriptcommand_FadeOutMusic(CObject*, MapScriptThread*)
{
    ScriptArguments args = GameCall::Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    // The tick count is read as a signed integer and passed to the music fade as unsigned.
    SOUND_StartFade(0, 1, 0, uint32_t(ticks));
}

static void gamescriptcommand_StartIntermission(CObject*, MapScriptThread*)
{
    INTERMISSION_Start(SCRIPTCOMMAND_NextMap(""));
}

// Shared by both colour fades: the first parameter is 0 for fading to the colour and 1 for fading
// from it.
static void gamecommand_Fade(uint32_t fadeOut)
{
    ScriptArguments args = GameCall::Args(4);
    // There are four arguments: red, green and blue, then ticks. Each colour keeps only its low 8
    // bits and is packed as opaque 0xAARRGGBB. For example, 255, 128, 0 gives 0xFFFF8000, and a
    // red of 300 is taken as 44.
    const uint32_t color = 0xFF000000u | uint32_t(args.Int(0) & 0xFF) << 16 | uint32_t(args.Int(1) & 0xFF) << 8 |
                           uint32_t(args.Int(2) & 0xFF);
    const int32_t ticks = args.Int(3);
    args.Pop();
    SCREENFLASH_AddFlash(fadeOut, color, uint32_t(ticks));
}

static void gamescriptcommand_FadeToColor(CObject*, MapScriptThread*)
{
    gamecommand_Fade(0);
}

static void gamescriptcommand_FadeFromColor(CObject*, MapScriptThread*)
{
    gamecommand_Fade(1);
}

void GAMECOMMAND_RestartMap()
{
    // Face actions hear "player continued" before the face states below are reset. Removed objects
    // and actions without a script are skipped.
    CObjectIterator faceActions("FaceActionObject");
    for (CObject* object = faceActions.Next(); object; object = faceActions.Next()) {
        CFaceActionObject* action = FACEACTION_Get(object);
        if (action && action->script && !(action->flags & OBJECT_FLAG_REMOVED))
            FACEACTIONSCRIPT_SendEvent(action->script, action->state, action, "player continued");
    }
    // Only faces in action state 1 or 2 go back to 0; every other value is kept.
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (MapFace* face = MAP_GetFace(i); face->faceActionState == 1 || face->faceActionState == 2)
            face->faceActionState = 0;
    // Decal objects are removed first, then every face's decals are reset, so both the objects and
    // the per-face decals go.
    CObjectIterator decals("DecalObject");
    for (CObject* decal = decals.Next(); decal; decal = decals.Next())
        if (!(decal->flags & OBJECT_FLAG_REMOVED))
            OBJECT_RemoveObject(decal);
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        RENDERER_ResetFaceDecals(i);
    for (uint32_t i = 0; i < MAP_GetNumZones(); ++i)
        MAP_GetZone(i)->found = 0;
    // Running map functions are cleared before the objects reload and the map clock returns to 0.
    MAPSCRIPT_ClearRunningFunctions();
    MAP_ReloadObjects();
    MAP_SetMapTime(0);
    HUD_Reset();
    if (CObject* player = PLAYER_GetPlayerObject()) {
        // The type's give list is copied and the copy is walked, so giving items does not iterate
        // the type's own list. Unknown names and types without GiveItem are skipped. The player is
        // both giver and receiver.
        const std::vector<NamedValue> items = player->type->giveItems;
        for (const NamedValue& item : items) {
            ObjectType* type = OBJECTTYPE_FindType(item.name);
            if (type && type->GiveItem)
                type->GiveItem(player, type, item.value, player);
        }
    }
    // Kill and treasure tallies and the map's music are reset before "new level" is sent.
    INTERMISSION_ResetKills();
    INTERMISSION_ResetTreasure();
    gamecommand_RestartMusic();
    GAMESCRIPT_SendEvent("new level");
}

static void gamescriptcommand_RestartMap(CObject*, MapScriptThread*)
{
    GAMECOMMAND_RestartMap();
}

static void gamecommand_ChangePlayerFlag(bool on)
{
    ScriptArguments args = GameCall::Args(1);
    const int32_t number = args.Int(0);
    args.Pop();
    // Flag numbers outside 0 to 12 are ignored without error, as is a missing player object.
    if (number < 0 || number > 12)
        return;
    if (CObject* player = PLAYER_GetPlayerObject())
        SCRIPTCOMMAND_ChangeObjectFlag(player, number, on, true);
}

static void gamescriptcommand_AddPlayerFlag(CObject*, MapScriptThread*)
{
    gamecommand_ChangePlayerFlag(true);
}

static void gamescriptcommand_ClearPlayerFlag(CObject*, MapScriptThread*)
{
    gamecommand_ChangePlayerFlag(false);
}

static void gamescriptcommand_StartNewMapCutscene(CObject*, MapScriptThread*)
{
    CUTSCENE_StartNewMapCutscene();
}

// Each row pairs a script command name with its handler.
static const ScriptHandlerRow gamecommand_handlers[] = {
    {"changestate", gamescriptcommand_ChangeState},
    {"delay", gamescriptcommand_Delay},
    {"doreviveaction", gamescriptcommand_DoReviveAction},
    {"playweaponstartanimation", gamescriptcommand_PlayWeaponStartAnimation},
    {"playweaponvictoryanimation", gamescriptcommand_PlayWeaponVictoryAnimation},
    {"changemusic", gamescriptcommand_ChangeMusic},
    {"restartmusic", gamescriptcommand_RestartMusic},
    {"stopmusic", gamescriptcommand_StopMusic},
    {"freezeaction", gamescriptcommand_FreezeAction},
    {"setbosslifepercentage", gamescriptcommand_SetBossLifePercentage},
    {"fadeoutmusic", gamescriptcommand_FadeOutMusic},
    {"startintermission", gamescriptcommand_StartIntermission},
    {"fadetocolor", gamescriptcommand_FadeToColor},
    {"fadefromcolor", gamescriptcommand_FadeFromColor},
    {"restartmap", gamescriptcommand_RestartMap},
    {"addplayerflag", gamescriptcommand_AddPlayerFlag},
    {"clearplayerflag", gamescriptcommand_ClearPlayerFlag},
    {"startnewmapcutscene", gamescriptcommand_StartNewMapCutscene},
};

void GAMESCRIPTCOMMAND_InstallHandlers()
{
    // The installer receives the compiler's index and name lookups, the table and a row count
    // computed from the table's size.
    SCRIPTCOMMAND_Install("GAMESCRIPTCOMMAND_InstallHandlers", GAMESCRIPTCOMMAND_GetCommandIndex,
                          GAMESCRIPTCOMMAND_GetCommand, gamecommand_handlers,
                          sizeof(gamecommand_handlers) / sizeof(gamecommand_handlers[0]));
}
