// Colour codes in the texts the game draws, after its own start-up on the
// sample data: the button prompts (the cutscene's skip prompt among them)
// and the loading tips keep no code mark as glyphs; the HUD's skip prompt is
// kept as build/tests/skip_prompt.png.
#include "tests/programs/game_run/game_run.h"

#include "core/bindings.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/font.h"
#include "game/frontend/screens/loading.h"

#include <cstring>
#include <string>

class ScreenText : public GameRun {};

TEST_F(ScreenText, PromptsAndTipsDrawTheirColourCodesAsColours)
{
    for (int i = 0; i < BINDING_PROMPT_COUNT; ++i) {
        const char* text = BINDINGS_GetPrompt(i)->text;
        EXPECT_EQ(strchr(text, '^'), nullptr) << text;
    }
    // The skip prompt: "F" in the key colour, then the caller's own again.
    EXPECT_EQ(std::string(BINDINGS_GetPrompt(5)->text),
              std::string("PRESS ") + FONT_COLOR_MARK + "AF " + FONT_COLOR_MARK + "-TO SKIP");
    for (uint32_t i = 0; i < LOADING_NUM_TIPS; ++i) {
        loading_SetTip(i);
        EXPECT_EQ(strstr(LOADING_GetTipText(), "^c"), nullptr) << LOADING_GetTipText();
    }
    ASSERT_TRUE(StartMap("E1L1"));
    HUD_ShowControlHint(5);
    Passes(2);
    uint32_t width, height;
    EXPECT_FALSE(Screenshot("skip_prompt.png", width, height).empty());
}
