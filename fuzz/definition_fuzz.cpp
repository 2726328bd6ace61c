// Fuzz target: arbitrary text as the definition file of a mod, read by each
// small definition reader (shaderdef, skilldef, skyboxdef, speakerdef,
// surfacedef, loadingscreendef, storyboarddef, cutscenedef), by the font
// reader and by the HUD reader (huddef), through the package file system.
#include "core/shader.h"
#include "core/skill.h"
#include "core/skybox.h"
#include "core/speaker.h"
#include "core/surface.h"
#include "frontend/font.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/loading.h"
#include "frontend/story/cutscene.h"
#include "frontend/story/storyboard.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_game.h"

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
                               "loadingscreendef", "storyboarddef", "cutscenedef"})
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
