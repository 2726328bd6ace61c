/*
 * Starts the game in a fixed order and connects the lower libraries to the modules above them.
 * MAIN_Construct seeds the random generator and installs the hooks. It then walks the start-up
 * table from top to bottom, checking for a requested end before each step, printing the step's
 * progress line and running its construct function. Once the bindings step has run, the settings
 * count as read, which the shutdown asks through MAIN_HaveSettingsBeenRead. MAIN_InstallHooks
 * fills each library's hook table with functions of the game, the front end and the platform, so
 * those libraries can call upward without depending on them.
 */
#include "programs/quarn/main.h"

#include "core/angle.h"
#include "core/bindings.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvar.h"
#include "core/error.h"
#include "core/file.h"
#include "core/game.h"
#include "core/input.h"
#include "programs/quarn/console_draw.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "core/main_loop.h"
#include "core/parser.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/shader.h"
#include "core/skill.h"
#include "core/skybox.h"
#include "core/sound.h"
#include "core/speaker.h"
#include "core/surface.h"
#include "core/texture.h"
#include "core/timer.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/quit.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/frontend/steam/workshop.h"
#include "game/play/cheats.h"
#include "game/play/content_tables.h"
#include "game/play/decal.h"
#include "game/play/face_action_commands.h"
#include "game/play/game_classes.h"
#include "game/play/game_commands.h"
#include "game/play/map_commands.h"
#include "game/play/map_object.h"
#include "game/play/camera.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/render_view.h"
#include "game/play/weapon_commands.h"
#include "game/play/weapon_object.h"
#include "platform/command_line_file.h"
#include "platform/error_box.h"
#include "platform/main_window.h"
#include "sound/win32_sound.h"
#include "platform/win32_input.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_parse.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "game/world/lightmap.h"
#include "game/world/map.h"
#include "game/world/collision.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/switch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// One start-up step: its progress line (none for the two steps that only
// call back into the window side) and its module's construct step.
struct StartupStep {
    // Null for a step that prints nothing.
    const char* line;
    void (*construct)();
};

// Used by the steps that print their progress line but have nothing to construct.
static void main_Nothing()
{
}

// MAIN_Construct runs these in this order. Each script command set is constructed and its handlers
// installed in the step before its scripts' step. The splash window shows before sound, windows
// and renderer start, and the last step leaves the main window up and the splash hidden.
static const StartupStep main_STARTUP_STEPS[] = {
    {"Initializing files...\n", FILE_Construct},
    {"Initializing configuration file...\n", CONFIGFILE_Construct},
    {"Initializing console varibles...\n", CVAR_Construct},
    {"Loading Workshop mods...\n", CONFIGFILE_LoadWorkshopMods},
    {"Initializing parser...\n", PARSER_Init},
    {"Initializing color codes...\n", COLORCODE_Construct},
    {"Initializing bindings...\n", BINDINGS_Construct},
    {"Initializing player profile...\n", PROFILE_Load},
    {"Initializing controls...\n", CONTROLS_Construct},
    // The command registry is complete before the entry point runs.
    {"Initializing console command system...\n", main_Nothing},
    {"Initializing timer module...\n", TIMER_Construct},
    {"Initializing AI script commands...\n",
     [] {
         AISCRIPTCOMMAND_Construct();
         AISCRIPTCOMMAND_InstallHandlers();
     }},
    {"Initializing AI scripts...\n", AISCRIPT_Construct},
    {"Initializing weapon script commands...\n",
     [] {
         WEAPONSCRIPTCOMMAND_Construct();
         WEAPONSCRIPTCOMMAND_InstallHandlers();
     }},
    {"Initializing weapon scripts...\n", WEAPONSCRIPT_Construct},
    {"Initializing game script comands...\n",
     [] {
         GAMESCRIPTCOMMAND_Construct();
         GAMESCRIPTCOMMAND_InstallHandlers();
     }},
    {"Initializing game scripts...\n",
     [] {
         // The game scripts are started right after they are constructed, within the same step.
         GAMESCRIPT_Construct();
         GAMESCRIPT_Start();
     }},
    {"Initializing face action script commands...\n",
     [] {
         FACEACTIONSCRIPTCOMMAND_Construct();
         FACEACTIONSCRIPTCOMMAND_InstallHandlers();
     }},
    {"Initializing face action scripts...\n", FACEACTIONSCRIPT_Construct},
    {"Initializing map script commands...\n",
     [] {
         MAPSCRIPTCOMMAND_Construct();
         MAPSCRIPTCOMMAND_InstallHandlers();
     }},
    {"Initializing screen effects...\n", main_Nothing},
    {"Initializing object types...\n", OBJECTTYPE_Construct},
    {"Initializing player system...\n", PLAYER_Construct},
    {"Initializing sine table...\n", ANGLE_Construct},
    {"Initializing skill settings...\n", SKILL_Construct},
    {"Initializing episodes...\n", EPISODE_Construct},
    {"Initializing surfaces...\n", SURFACE_Construct},
    {"Initializing replay module...\n", REPLAY_Construct},
    {"Initializing game system...\n", GAME_Construct},
    {"Initializing speaker module...\n", SPEAKER_Construct},
    {"Initializing cutscene system...\n", CUTSCENE_Construct},
    {"Initializing storyboard system...\n", STORYBOARD_Construct},
    {nullptr,
     [] {
         // Takes no progress line; it only checks the command-line file argument and brings up the
         // splash window.
         WIN32_CheckFileArgument();
         WIN32_ShowSplashWindow();
     }},
    {"Initializing sound...\n", SOUND_Construct},
    {"Initializing main windows...\n", WIN32_ApplyWindowMode},
    {"Initializing renderer...\n", RENDERER_Construct},
    {"Initializing texture system...\n", TEXTURE_PrecacheTextures},
    {"Initializing mesh system...\n", main_Nothing},
    {"Initializing shaders...\n", SHADER_Construct},
    {"Initializing map...\n", MAP_Construct},
    {"Initializing octree system...\n", OCTREE_Init},
    // The quadtree has no start-up work; its step resets the octree again.
    {"Initializing quadtree system...\n", OCTREE_Init},
    {"Initializing lightmap module...\n", LIGHTMAP_Init},
    {"Initializing fonts...\n", FONT_Construct},
    {"Initializing kill chains...\n", KILLCHAIN_Construct},
    {"Initializing kill combos...\n", KILLCOMBO_Construct},
    {"Initializing chain finishers...\n", CHAINFINISHER_Construct},
    {"Initializing switches...\n", SWITCH_Construct},
    {"Initializing extra textures...\n", EXTRATEXTURE_Construct},
    {"Initializing crosshairs...\n", CROSSHAIR_Construct},
    {"Initializing skyboxes...\n", SKYBOX_Construct},
    {"Initializing console system...\n",
     [] {
         CONSOLE_Construct();
         CONSOLE_FindBackground();
     }},
    {"Initializing Workshop...\n", WORKSHOP_Construct},
    {"Initializing menu system...\n",
     [] {
         MENU_Construct();
         MENU_CreateMainMenus();
         MENU_CreateSubMenus();
         MENU_CreateConfirmationMenus();
     }},
    {"Initializing HUD system...\n", HUD_Construct},
    {"Initializing loading system...\n", LOADING_Construct},
    {"Initializing intermission system...\n", INTERMISSION_Reset},
    {"Initializing game over system...\n", GAMEOVER_Construct},
    {"Initializing profiler system...\n", MAIN_RegisterProfilerSections},
    {"Initializing credits sequence...\n", CREDITS_Construct},
    {"Initializing quit screen...\n", QUIT_Construct},
    {"Initializing title sequence...\n", TITLE_Construct},
    {"Initializing input...\n", INPUT_Construct},
    {"Initializing leaderboards...\n", LEADERBOARDS_Construct},
    {"Initializing achievements...\n", ACHIEVEMENTS_Construct},
    {nullptr,
     [] {
         // The menus are resized for the final window before it is shown, and the splash is hidden
         // only after the main window is up.
         MENU_ResizeMenus();
         WIN32_ShowMainWindow();
         WIN32_HideSplashWindow();
     }},
};

// The pause test of the game state: any screen that holds the game (the
// achievements page among them), or the main window without the focus.
static bool main_IsGamePaused()
{
    const uint32_t console = CONSOLE_GetState(); // 1 open, 3 opening
    // Any one condition pauses: for example, a nonzero game over state pauses even with no menu
    // open.
    return MENU_IsMenuOpen(true) || console == 1 || console == 3 || GAMEOVER_GetState() != 0 ||
           ACHIEVEMENTS_IsPageOpen() || QUIT_IsQuitScreenUp() || !WIN32_HasFocus();
}

// Where an emitting object sounds from: a map object from half its height
// above its position, moving with its velocity; a face action from the
// centre of its faces' group.
static void main_EmitterPlace(CObject* object, SoundEmitterPlace& place)
{
    // Cleared first, so an object that is neither a map object nor a face action with a tag group
    // sounds from all zeros.
    place = {};
    if (const CMapObject* mapObject = MAPOBJECT_GetMapObject(object)) {
        place.origin = {mapObject->position.x, mapObject->position.y, mapObject->position.z};
        place.position = place.origin;
        // The half height is added in unsigned arithmetic, so an overflow wraps instead of being
        // undefined: y 100 with height 64 gives 132.
        place.position.y = int32_t(uint32_t(place.position.y) + uint32_t(mapObject->GetHeight() / 2));
        place.velocity = {mapObject->velocity.x, mapObject->velocity.y, mapObject->velocity.z};
        return;
    }
    const CFaceActionObject* action = FACEACTION_Get(object);
    // Only the first face is looked at; its tag decides the group.
    const MapFace* face = action && !action->faces.empty() ? MAP_GetFace(action->faces.front()) : nullptr;
    const int32_t group = face ? FACEACTION_FindTagGroup(face->tag) : -1;
    if (group < 0)
        return;
    const Box& box = MAP_GetFaceTagGroup(uint32_t(group))->bounds;
    // Each centre is summed in 64 bits so that min plus max cannot overflow: minX -10 and maxX 30
    // give 10.
    place.origin = {int32_t((int64_t(box.minX) + box.maxX) / 2), int32_t((int64_t(box.minY) + box.maxY) / 2),
                    int32_t((int64_t(box.minZ) + box.maxZ) / 2)};
    place.position = place.origin;
}

void MAIN_InstallHooks()
{
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    // A name counts as a face action type when its type is of the kind of the built-in face action
    // object class.
    MAPSCRIPTPARSE_SetFaceActionTypeTest([](const char* name) {
        return OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(name), OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT));
    });
    TEXTURE_SetDecalTextureReceiver(DECAL_SetDecalTexture);
    TEXTURE_SetExtraTextureLookup(EXTRATEXTURE_GetExtras);
    CHEAT_Construct();

    GameHooks game;
    game.isPaused = main_IsGamePaused;
    // Gives -1 when no replay plays back, otherwise the skill the replay was recorded at.
    game.playbackSkill = [] { return REPLAY_GetPlaybackState() != 0 ? REPLAY_GetSkill() : -1; };
    // A skill change caps the intermission medal at the best medal the effective skill allows, and
    // lowers the player's lowest recorded skill to the new one.
    game.skillChanged = [](int32_t effectiveSkill, int32_t newSkill) {
        INTERMISSION_CapMedal(SKILL_GetHighestMedal(effectiveSkill));
        PLAYER_LowerLowestSkill(newSkill);
    };
    game.writeReplay = REPLAY_WriteRecordingToFile;
    GAME_SetHooks(game);

    SoundHooks sound;
    sound.createSound = CWin32Sound::Create;
    sound.sendGameScriptEvent = GAMESCRIPT_SendEvent;
    // A map object is tested first, so an object of both kinds counts as a map object.
    sound.emitterKind = [](CObject* object) {
        if (object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
            return SOUNDEMITTER_MAPOBJECT;
        if (object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT)))
            return SOUNDEMITTER_FACEACTION;
        return SOUNDEMITTER_OTHER;
    };
    sound.emitterPlace = main_EmitterPlace;
    // Reports no camera when the player has none; the yaw is the camera's first angle.
    sound.camera = [](SoundVector& position, uint32_t& yaw) {
        const CCamera* camera = PLAYER_GetCamera();
        if (!camera)
            return false;
        position = {camera->position.x, camera->position.y, camera->position.z};
        yaw = camera->angles[0];
        return true;
    };
    sound.playerVelocity = [](SoundVector& velocity) {
        const CPlayer* player = PLAYER_GetPlayer();
        if (!player)
            return false;
        velocity = {player->velocity.x, player->velocity.y, player->velocity.z};
        return true;
    };
    // Sound reaches the listener when a segment between the two points passes the PASS_SOUND
    // collision test.
    sound.lineOfSight = [](const SoundVector& from, const SoundVector& to) {
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, {from.x, from.y, from.z}, {to.x, to.y, to.z});
        return COLLISION_LineOfSight(segment, PASS_SOUND);
    };
    sound.menuOpen = [] { return MENU_IsMenuOpen(true); };
    sound.quitScreenUp = QUIT_IsQuitScreenUp;
    sound.gameOverState = GAMEOVER_GetState;
    SOUND_SetHooks(sound);

    MainLoopSteps loop;
    loop.processInput = MAIN_ProcessInput;
    loop.tick = MAIN_Tick;
    loop.render = MAIN_Render;
    // The map is unloaded and the player's carried state cleared before returning to the main
    // menu, then every replay stops.
    loop.leaveRunningMap = [] {
        MAP_UnloadMap();
        PLAYER_ClearCarriedState();
        MENU_ReturnToMainMenu();
        // A finished replay goes too: its skill would outlast it.
        REPLAY_StopAll();
    };
    // A map load that failed leaves no screen that leads to the main menu
    // (its menu or storyboard closed for it, or the command line skipped the
    // title): the error box opens over the main menu, now.
    loop.openErrorMenu = MENU_ShowError;
    MAIN_SetLoopSteps(loop);

    ConsoleHooks console;
    // Console messages go to the HUD with no second text.
    console.showHudMessage = [](const char* text) { HUD_ShowMessage(text, nullptr, 1, 0); };
    CONSOLE_SetHooks(console);

    InputHooks input;
    input.createInput = WIN32_CreateInput;
    input.isMenuOpen = MENU_IsMenuOpen;
    input.isEnterBindingMenuOpen = MENU_IsEnterBindingMenuOpen;
    input.titleState = TITLE_GetState;
    input.replayPlaybackState = REPLAY_GetPlaybackState;
    input.rumbleSpeeds = PLAYER_GetRumbleSpeeds;
    INPUT_SetHooks(input);

    BindingsHooks bindings;
    bindings.processColorCodes = FONT_ProcessColorCodes;
    BINDINGS_SetHooks(bindings);

    RendererHooks renderer;
    // After a device reset every front-end screen that draws is told, in this order.
    renderer.frontEndDeviceReset = [] {
        INTERMISSION_OnDeviceReset();
        GAMEOVER_OnDeviceReset();
        MENU_OnDeviceReset();
        TITLE_OnDeviceReset();
        LOADING_OnDeviceReset();
    };
    // A resize relays out the menus and the title screen.
    renderer.resizeScreens = [] {
        MENU_ResizeMenus();
        TITLE_UpdateLayout();
    };
    renderer.getView = RENDERVIEW_Fill;
    renderer.getViewMatrixBlend = WEAPONOBJECT_GetViewMatrixBlend;
    RENDERER_SetHooks(renderer);
}

// The last step that reads settings from the configuration file into a
// module, which stores them back at shutdown.
static void (*const main_LAST_SETTINGS_STEP)() = BINDINGS_Construct;
// Set only in MAIN_Construct, once the bindings step has returned; it stays false when the
// start-up ends or fails before that.
static bool main_settingsRead;

bool MAIN_HaveSettingsBeenRead()
{
    return main_settingsRead;
}

void MAIN_EndIfRequested()
{
    // Exits with code 0 from inside the start-up.
    if (MAIN_IsEndRequested())
        exit(0);
}

void MAIN_Construct()
{
    using namespace std::chrono;
    // The seed is the steady clock's milliseconds, cut to 32 bits, so each start differs.
    RANDOM_Seed(uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
    MAIN_InstallHooks();
    try {
        for (const StartupStep& step : main_STARTUP_STEPS) {
            // An end requested during a step takes effect before the next one starts, and after
            // the last one.
            MAIN_EndIfRequested();
            if (step.line)
                fputs(step.line, stdout);
            step.construct();
            // Steps are matched by function pointer; BINDINGS_Construct appears once in the table,
            // so the flag turns on exactly after that step.
            if (step.construct == main_LAST_SETTINGS_STEP)
                main_settingsRead = true;
        }
        MAIN_EndIfRequested();
    } catch (const CRecoverableError& error) {
        WIN32_ShowErrorBox(error.Text());
        exit(1);
    }
}
