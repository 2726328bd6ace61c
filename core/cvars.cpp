// Every console variable of the game, defined in one file so that they
// register in this order whatever the order of static construction across
// files.
//
// Change callbacks: a variable whose callback belongs to a module of the
// engine core that exists names it here. The others are attached by their
// owners with SetChangeCallback when those modules are constructed:
//  - cht_*: the cheat switches (gameplay; one callback for cht_freeze, one
//    for the nine others);
//  - hud_tweakweaponoffset, hud_crosshair: the HUD;
//  - menu_display*: the video settings menu;
//  - vid_fullscreen, vid_vsync, vid_fov (device reset), vid_anisotropicfiltering,
//    vid_mipmapping, vid_multisamplequality, vid_brightness: the renderer
//    front end;
//  - vid_aggregatelighting: the lights (gameplay);
//  - snd_sfxvolume, snd_musicvolume, snd_optimizefor: the sound front end;
//  - snd_reverbpreset, snd_reverb_wetdrymix, snd_echo_*: the sound engine.
#include "core/cvars.h"

#include "core/game.h"

// The ten cht_ switches all start off and carry CVAR_CHEAT; none passes a callback here, since
// gameplay attaches them later.
CBoolCVar cht_invulnerable("cht_invulnerable", false, CVAR_CHEAT);
CBoolCVar cht_ghost("cht_ghost", false, CVAR_CHEAT);
CBoolCVar cht_fly("cht_fly", false, CVAR_CHEAT);
CBoolCVar cht_infiniteammo("cht_infiniteammo", false, CVAR_CHEAT);
CBoolCVar cht_allowfinisher("cht_allowfinisher", false, CVAR_CHEAT);
CBoolCVar cht_notarget("cht_notarget", false, CVAR_CHEAT);
CBoolCVar cht_instagib("cht_instagib", false, CVAR_CHEAT);
CBoolCVar cht_freeze("cht_freeze", false, CVAR_CHEAT);
CBoolCVar cht_freezeweapon("cht_freezeweapon", false, CVAR_CHEAT);
CBoolCVar cht_freezeweaponparticles("cht_freezeweaponparticles", false, CVAR_CHEAT);
// These control settings are all flagged CVAR_SAVED. The two sensitivities start at 1.0 and each
// dead zone at 0.25.
CBoolCVar con_invertmouse("con_invertmouse", false, CVAR_SAVED);
CBoolCVar con_invertstick("con_invertstick", false, CVAR_SAVED);
CFloatCVar con_mousesensitivity("con_mousesensitivity", 1.0f, CVAR_SAVED);
CFloatCVar con_sticksensitivity("con_sticksensitivity", 1.0f, CVAR_SAVED);
CBoolCVar con_enablegamepad("con_enablegamepad", true, CVAR_SAVED);
CBoolCVar con_gamepadvibration("con_gamepadvibration", true, CVAR_SAVED);
CBoolCVar con_swapstickfunctions("con_swapstickfunctions", false, CVAR_SAVED);
CFloatCVar con_leftdeadzone("con_leftdeadzone", 0.25f, CVAR_SAVED);
CFloatCVar con_rightdeadzone("con_rightdeadzone", 0.25f, CVAR_SAVED);
CIntCVar gm_mapautoplay("gm_mapautoplay", 2, CVAR_SAVED);
// gm_developer is the only gm_ variable without CVAR_SAVED.
CBoolCVar gm_developer("gm_developer", false, 0);
CStringCVar gm_loadedmod("gm_loadedmod", "", CVAR_SAVED);
CStringCVar gm_loadedmodfilename("gm_loadedmodfilename", "", CVAR_SAVED);
// This is the only definition in this file that passes a change callback, as a fourth argument;
// GAME_OnSkillChanged is the reason core/game.h is included.
CIntCVar gm_skill("gm_skill", 1, CVAR_SAVED, GAME_OnSkillChanged);
// Of the hud_ variables, only hud_display and hud_crosshair are saved; the display toggles, the
// three weapon offsets and the tweak switch carry flag 0.
CBoolCVar hud_display("hud_display", true, CVAR_SAVED);
CBoolCVar hud_displaybase("hud_displaybase", true, 0);
CBoolCVar hud_displayposition("hud_displayposition", false, 0);
CBoolCVar hud_displayspeed("hud_displayspeed", false, 0);
CBoolCVar hud_displayruleofthirdsgrid("hud_displayruleofthirdsgrid", false, 0);
CFloatCVar hud_weaponoffsetx("hud_weaponoffsetx", 0.0f, 0);
CFloatCVar hud_weaponoffsety("hud_weaponoffsety", 0.0f, 0);
CFloatCVar hud_weaponoffsetz("hud_weaponoffsetz", 0.0f, 0);
CBoolCVar hud_tweakweaponoffset("hud_tweakweaponoffset", false, 0);
// This is a string variable whose default is the text Cross 1, not an index.
CStringCVar hud_crosshair("hud_crosshair", "Cross 1", CVAR_SAVED);
// The menu_display* variables carry flag 0 and start at false or 0, while vid_fullscreen,
// vid_vsync and vid_fov below are CVAR_SAVED and start at true, true and 90.
CBoolCVar menu_displayfullscreen("menu_displayfullscreen", false, 0);
CBoolCVar menu_displayvsync("menu_displayvsync", false, 0);
CIntCVar menu_displayfov("menu_displayfov", 0, 0);
CIntCVar menu_displayvideomode("menu_displayvideomode", 0, 0);
CStringCVar pl_character("pl_character", "torv", CVAR_SAVED);
CIntCVar pl_cameramovement("pl_cameramovement", 0, CVAR_SAVED);
CBoolCVar vid_displayfps("vid_displayfps", false, CVAR_SAVED);
CBoolCVar vid_displayprofiler("vid_displayprofiler", false, CVAR_SAVED);
// Width and height start at -1, below any pixel count, and are saved like the other vid_ display
// settings.
CIntCVar vid_screenwidth("vid_screenwidth", -1, CVAR_SAVED);
CIntCVar vid_screenheight("vid_screenheight", -1, CVAR_SAVED);
// The screenshot type is held as an extension string, leading dot included.
CStringCVar vid_screenshottype("vid_screenshottype", ".png", CVAR_SAVED);
CStringCVar vid_screenshotdirectory("vid_screenshotdirectory", "", CVAR_SAVED);
CIntCVar vid_screenshotnum("vid_screenshotnum", 0, CVAR_SAVED);
CBoolCVar vid_antialiasing("vid_antialiasing", true, CVAR_SAVED);
CBoolCVar vid_bloom("vid_bloom", true, CVAR_SAVED);
CBoolCVar vid_directionalshadows("vid_directionalshadows", true, CVAR_SAVED);
CBoolCVar vid_decals("vid_decals", true, CVAR_SAVED);
// These debug views carry flag 0: the two animation-length readouts and the bounding boxes all
// start off.
CBoolCVar vid_showanimationlength("vid_showanimationlength", false, 0);
CBoolCVar vid_showweaponanimationlength("vid_showweaponanimationlength", false, 0);
CBoolCVar vid_renderboundingboxes("vid_renderboundingboxes", false, 0);
CBoolCVar vid_fullscreen("vid_fullscreen", true, CVAR_SAVED);
CBoolCVar vid_vsync("vid_vsync", true, CVAR_SAVED);
// This is the only definition that passes two values after the flags, VID_FOV_MIN and VID_FOV_MAX,
// around its default of 90; no callback is given here.
CIntCVar vid_fov("vid_fov", 90, CVAR_SAVED, VID_FOV_MIN, VID_FOV_MAX);
CIntCVar vid_anisotropicfiltering("vid_anisotropicfiltering", 5, CVAR_SAVED);
CBoolCVar vid_mipmapping("vid_mipmapping", true, CVAR_SAVED);
CIntCVar vid_multisamplequality("vid_multisamplequality", 0, CVAR_SAVED);
CFloatCVar vid_brightness("vid_brightness", 1.0f, CVAR_SAVED);
CBoolCVar vid_aggregatelighting("vid_aggregatelighting", true, CVAR_SAVED);
CIntCVar save_autosavenum("save_autosavenum", 0, CVAR_SAVED);
CFloatCVar snd_sfxvolume("snd_sfxvolume", 1.0f, CVAR_SAVED);
CFloatCVar snd_musicvolume("snd_musicvolume", 1.0f, CVAR_SAVED);
CIntCVar snd_optimizefor("snd_optimizefor", 0, CVAR_SAVED);
// From here to vid_weaponscissortest are thirteen render switches with flag 0; each starts true
// except vid_weaponscissortest.
CBoolCVar vid_backfacetest("vid_backfacetest", true, 0);
CBoolCVar vid_frustumtest("vid_frustumtest", true, 0);
CBoolCVar vid_occlusiontest("vid_occlusiontest", true, 0);
CBoolCVar vid_endframequerytest("vid_endframequerytest", true, 0);
CBoolCVar vid_taggedtest("vid_taggedtest", true, 0);
CBoolCVar vid_renderscene("vid_renderscene", true, 0);
CBoolCVar vid_renderthings("vid_renderthings", true, 0);
CBoolCVar vid_renderweapon("vid_renderweapon", true, 0);
CBoolCVar vid_dynamiclights("vid_dynamiclights", true, 0);
CBoolCVar vid_renderparticles("vid_renderparticles", true, 0);
CBoolCVar vid_renderlasers("vid_renderlasers", true, 0);
CBoolCVar vid_alphatest("vid_alphatest", true, 0);
CBoolCVar vid_weaponscissortest("vid_weaponscissortest", false, 0);
// These sound tuning values carry flag 0: the line-of-sight multiplier, the frame skip, the
// Doppler multiplier and the priority falloff.
CFloatCVar snd_nolos_multiplier("snd_nolos_multiplier", 0.8f, 0);
CIntCVar snd_los_frameskip("snd_los_frameskip", 4, 0);
CFloatCVar snd_doppler_multiplier("snd_doppler_multiplier", 1.0f, 0);
CFloatCVar snd_priorityfalloff("snd_priorityfalloff", 0.8f, 0);
// snd_reverbpreset is the only saved one of the reverb and echo settings; the mixes, feedback and
// delay below carry flag 0.
CIntCVar snd_reverbpreset("snd_reverbpreset", 19, CVAR_SAVED);
CFloatCVar snd_reverb_wetdrymix("snd_reverb_wetdrymix", 0.5f, 0);
CFloatCVar snd_echo_wetdrymix("snd_echo_wetdrymix", 0.5f, 0);
CFloatCVar snd_echo_feedback("snd_echo_feedback", 0.5f, 0);
// The echo delay starts at 150.0, while both mixes and the feedback start at 0.5.
CFloatCVar snd_echo_delay("snd_echo_delay", 150.0f, 0);
