// Fuzz target: arbitrary text as the definition file of a mod, read by each
// small definition reader (shaderdef, skilldef, skyboxdef, speakerdef,
// surfacedef, loadingscreendef, storyboarddef, cutscenedef), by the font
// reader, by the HUD reader (huddef) and by the seven content tables
// (chainfinisherdef, colorcodedef, crosshairdef, episodedef,
// extratexturedef, killchaindef, killcombodef), through the package file
// system.
#include "core/shader.h"
#include "core/skill.h"
#include "core/skybox.h"
#include "core/speaker.h"
#include "core/surface.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/play/content_tables.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_game.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text.h"

namespace {

// Runs one reader; a fatal error is a correct answer to bad input.
void Read(void (*construct)())
{
    try {
        construct();
    } catch (const FuzzFatal&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char probe[HUD_GRAPHIC_SIZE];
    FUZZ_InstallFatalHandler();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ZipMember> members;
    for (const char* folder : {"shaderdef", "skilldef", "skyboxdef", "speakerdef", "surfacedef", "fontdef", "huddef",
                               "loadingscreendef", "storyboarddef", "cutscenedef", "chainfinisherdef", "colorcodedef",
                               "crosshairdef", "episodedef", "extratexturedef", "killchaindef", "killcombodef"})
        members.push_back({std::string(folder) + "/fuzz.txt", text});
    MountedGame game(members);
    Read(SHADER_Construct);
    Read(SKILL_Construct);
    Read(SKYBOX_Construct);
    Read(SPEAKER_Construct);
    Read(SURFACE_Construct);
    Read(FONT_Construct);
    Read(HUD_Construct);
    Read(LOADING_Construct);
    Read(STORYBOARD_Construct);
    Read(CUTSCENE_Construct);
    Read(CHAINFINISHER_Construct);
    Read(COLORCODE_Construct);
    Read(CROSSHAIR_Construct);
    Read(EPISODE_Construct);
    Read(EXTRATEXTURE_Construct);
    Read(KILLCHAIN_Construct);
    Read(KILLCOMBO_Construct);
    // What was read is used as the game would: lookups and measures.
    for (int32_t i = 0; i < SKILL_GetNumSkills(); i++)
        SKILL_GetFlags(i);
    SKYBOX_SetSkyBox("s");
    SPEAKER_FindSpeaker("torv");
    SURFACE_FindSurface("a.png");
    if (const Font* font = FONT_GetFont(0)) {
        FONT_GetStringWidth(font, "Fuzz 0123 AVAV", 0);
        std::vector<FontLine> lines;
        FONT_WrapText(font, "a few words to wrap into lines", 40.0f, 1.0f, lines, 2);
    }
    if (const HudDefinition* hud = HUD_GetCurrentDefinition())
        TEXT_Copy(probe, hud->healthGraphic);
    for (int i = 0; i < 3; i++)
        LOADING_PickTipAndImage();
    for (uint32_t count : {0u, 2u, 3u, 16u, 0xFFFFFFFFu}) {
        KILLCHAIN_GetReward(count);
        KILLCHAIN_GetFinisherTicks(count);
        KILLCOMBO_GetFinisherReward(count, int32_t(count));
        if (const KillChainRank* rank = KILLCHAIN_FindRank(count))
            if (!memchr(rank->name, 0, sizeof(rank->name)) || !memchr(rank->sound, 0, sizeof(rank->sound)))
                abort();
    }
    for (char c = 'a'; c <= 'z'; c++)
        COLORCODE_GetColor(c);
    for (int32_t i = -1; i <= CROSSHAIR_GetNumCrosshairs(); i++)
        if (const Crosshair* crosshair = CROSSHAIR_GetCrosshairByIndex(i))
            CROSSHAIR_SetCrosshair(crosshair->name);
    for (int32_t i = -1; i <= EPISODE_GetNumEpisodes(); i++)
        if (const char* map = EPISODE_GetStartMap(i))
            if (strlen(map) > EPISODE_START_MAP_LENGTH)
                abort();
    const char* extras[TEXTURE_NUM_EXTRAS];
    EXTRATEXTURE_GetExtras("wall.png", extras);
    CHAINFINISHER_Destruct();
    COLORCODE_Destruct();
    CROSSHAIR_Destruct();
    EPISODE_Destruct();
    EXTRATEXTURE_Destruct();
    KILLCHAIN_Destruct();
    KILLCOMBO_Destruct();
    CUTSCENE_Destruct();
    STORYBOARD_Destruct();
    LOADING_Destruct();
    HUD_Destruct();
    FONT_Destruct();
    SURFACE_Destruct();
    SPEAKER_Destruct();
    SKYBOX_Destruct();
    SKILL_Destruct();
    SHADER_Destruct();
    return 0;
}
