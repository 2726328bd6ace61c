#include "programs/quarn/main.h"

#include "core/bindings.h"
#include "core/command.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvar.h"
#include "core/error.h"
#include "core/file.h"
#include "core/input.h"
#include "core/parser.h"
#include "core/profiler.h"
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
#include "game/frontend/screens/loading.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/frontend/steam/workshop.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/content_tables.h"
#include "platform/display_connection.h"
#include "platform/main_window.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/switch.h"

// The renderer's device and its OpenGL context belong to the display
// connection: once that is lost they are left to the end of the program,
// since releasing the context goes through the connection.
static void main_DestructRenderer()
{
    if (!WIN32_IsDisplayLost())
        RENDERER_Destruct();
}

// A game ended while it started, before it had read every setting from the
// configuration file (by Ctrl+C, or an error), leaves the file as it was:
// written, it would hold the defaults in place of the player's settings.
static void main_KeepConfigFileUnlessRead()
{
    if (!MAIN_HaveSettingsBeenRead())
        CONFIGFILE_KeepFile();
}

// The shutdown steps in their order. Each runs on its own: a recoverable
// error raised in one is printed on the console and the next still runs
// (the shutdown is an exit handler, which nothing may throw out of).
static void (*const main_SHUTDOWN_STEPS[])() = {
    ERROR_SetExiting,
    // A map load still running ends before anything it uses goes.
    MAP_JoinLoadingThread,
    ACHIEVEMENTS_Destruct,
    LEADERBOARDS_Destruct,
    INPUT_Destruct,
    CREDITS_Destruct,
    PROFILER_Destruct,
    LOADING_Destruct,
    WORKSHOP_Destruct,
    MENU_Destruct,
    CONSOLE_Destruct,
    SKYBOX_Destruct,
    CROSSHAIR_Destruct,
    EXTRATEXTURE_Destruct,
    SWITCH_Destruct,
    CHAINFINISHER_Destruct,
    KILLCOMBO_Destruct,
    KILLCHAIN_Destruct,
    FONT_Destruct,
    MAP_Destruct,
    SHADER_Destruct,
    MESH_FreeAllMeshes,
    TEXTURE_FreeAllTextures,
    [] { OCTREE_ReleaseQueries(OCTREE_GetOctree(OCTREE_RENDER)); },
    [] { OCTREE_ReleaseBoxVertexBuffers(OCTREE_GetOctree(OCTREE_RENDER)); },
    main_DestructRenderer,
    STORYBOARD_Destruct,
    CUTSCENE_Destruct,
    SPEAKER_Destruct,
    CVAR_SaveToConfig,
    REPLAY_Destruct,
    EPISODE_Destruct,
    SKILL_Destruct,
    SURFACE_Destruct,
    // Objects are deleted before their type records are freed: a Delete
    // callback reads its object's type.
    OBJECT_Destruct,
    OBJECTTYPE_Destruct,
    MAPSCRIPTCOMMAND_Destruct,
    FACEACTIONSCRIPT_Destruct,
    FACEACTIONSCRIPTCOMMAND_Destruct,
    GAMESCRIPT_Destruct,
    GAMESCRIPTCOMMAND_Destruct,
    WEAPONSCRIPT_Destruct,
    WEAPONSCRIPTCOMMAND_Destruct,
    AISCRIPT_Destruct,
    AISCRIPTCOMMAND_Destruct,
    SOUND_Destruct,
    TIMER_Destruct,
    COMMAND_Destruct,
    BINDINGS_SaveToConfig,
    COLORCODE_Destruct,
    PARSER_CloseFile,
    CONTROLS_Destruct,
    PROFILE_SaveIfLoaded,
    main_KeepConfigFileUnlessRead,
    CONFIGFILE_Shutdown,
    FILE_Destruct,
    WIN32_HideMainWindow,
};

void MAIN_Destruct()
{
    for (void (*step)() : main_SHUTDOWN_STEPS)
        ERROR_ReportOnConsole(step);
    if (QUIT_GetRestartFlag())
        WIN32_RelaunchProgram();
    fflush(stdout);
}
