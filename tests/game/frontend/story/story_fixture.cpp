/*
 * Builds and tears down the mounted game the story-screen tests share, and drives it one tick or
 * one key at a time. Start installs the recording renderer, mounts the fixed font and speaker
 * definitions along with the test's own files and a set of placeholder pictures, and then
 * constructs each subsystem in a fixed order. Stop stops the screens and destroys everything in
 * roughly the reverse order. Ticks and Press reach every story screen at once, so a test never has
 * to know which screen is active. TakeTexts empties the renderer's draw record and returns only
 * its text draws.
 */
#include "tests/game/frontend/story/story_fixture.h"

#include "core/console.h"
#include "core/game.h"
#include "core/input.h"
#include "core/renderer.h"
#include "core/speaker.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"


namespace {

// The one speaker every test gets; its portrait names a picture that Start mounts under precache.
const char* const SPEAKERS = "{ name = \"torv\" display = \"Torv\" portrait = \"portrait_torv.png\" color = { 1, 0.5, "
                             "0.25 } }\n";

} // namespace

// The default boards include a lower-case copy of Intro, a pan whose length is a word, and a board
// made only of commands; missing.png is absent from the pictures Start mounts.
std::vector<ZipMember> STORYTEST_Definitions()
{
    return {
        {"storyboarddef/boards.txt",
         "{ name = \"Intro\" music = \"Storyboard\"\n"
         "  line = { \"!shakescreen\", \"\", \"\" }\n"
         "  line = { \"torv\", \"panel_a.png\", \"Hello there.\" }\n"
         "  line = { \"!pandown\", \"20\", \"\" }\n"
         "  line = { \"radio\", \"panel_a.png\", \"Same panel.\" }\n"
         "  line = { \"!fadetoandfromblack\", \"\", \"\" }\n"
         "  line = { \"!flashredlight\", \"\", \"\" }\n"
         "  line = { \"torv\", \"missing.png\", \"Bye.\" }\n"
         "}\n"
         "{ name = \"intro\" line = { \"torv\", \"panel_a.png\", \"Never shown.\" } }\n"
         "{ name = \"BadPan\" line = { \"!pandown\", \"soon\", \"\" } line = { \"x\", \"panel_a.png\", \"t\" } }\n"
         "{ name = \"Commands\" line = { \"!flashredlight\", \"\", \"\" } }\n"},
        {"cutscenedef/cutscenes.txt", "{ name = \"Talk\"\n"
                                      "  line = { \"torv\", \"^cRRed^c- words.\" }\n"
                                      "  line = { \"nobody\", \"Who?\" }\n"
                                      "}\n"
                                      "{ name = \"Empty\" }\n"},
        {"loadingscreendef/screens.txt", "\"A\" { screen = \"load_a.png\" screen = \"load_b.png\" }\n"},
    };
}

void StoryTest::Start(const std::vector<ZipMember>& definitions, uint32_t width, uint32_t height)
{
    // Created first, so a fatal error raised while definitions are parsed reaches the test as a
    // FatalErrorThrown, which storyboard_test catches around Start.
    catcher = std::make_unique<FatalErrorCatcher>();
    renderer = TEST_InstallFakeRenderer();
    renderer->SetMode(width, height);
    // Each of the four font slots gets an entry and there is one speaker, so a test only has to
    // supply storyboards, cutscenes and loading screens.
    std::vector<ZipMember> scriptdefs = {
        {"fontdef/fonts.txt", TEST_FontEntry("AMA") + TEST_FontEntry("AMA (uppercase)") + TEST_FontEntry("Anime Ace") +
                                  TEST_FontEntry("Badaboom")},
        {"speakerdef/speakers.txt", SPEAKERS}};
    // The test's files go after the fixed ones in the same package.
    scriptdefs.insert(scriptdefs.end(), definitions.begin(), definitions.end());
    // Every picture gets the same placeholder bytes under graphics/, so only a name outside this
    // list is missing from the package.
    std::vector<ZipMember> graphics;
    for (const char* name : {"precache/font.png", "precache/orrindale.png", "precache/portrait_blank.png",
                             "precache/portrait_torv.png", "precache/cutscene_dialogbox.png", "title/quarnlogo.png",
                             "title/pressenterkey.png", "title/sky_tiled_horizontal.png", "title/torv.png",
                             "loading/load_a.png", "loading/load_b.png", "loading/load_c.png", "loading/load_d.png",
                             "loading/loading_frame.png",
                             "storyboards/panel_a.png"})
        graphics.push_back({std::string("graphics/") + name, "picture"});
    game = std::make_unique<MountedGame>(scriptdefs, graphics);
    // These three are global and may still hold entries from an earlier Start, so they are emptied
    // before any subsystem starts.
    CONSOLE_Clear();
    INPUT_ClearEvents();
    SCREENFLASH_Clear();
    // The game is constructed first, textures are precached from the mounted graphics before fonts
    // are built, and the screens come last.
    GAME_Construct();
    TEXTURE_PrecacheTextures();
    FONT_Construct();
    SPEAKER_Construct();
    CUTSCENE_Construct();
    STORYBOARD_Construct();
    LOADING_Construct();
    CREDITS_Construct();
    TITLE_Construct();
    // No map is running while the screens are tested.
    MAP_SetMapState(MAPSTATE_NONE);
    // Drops the draws made during construction, so the first TakeTexts a test calls sees only its
    // own draws.
    renderer->draws.clear();
}

// The screens are stopped before they are destroyed, and textures are freed only once every screen
// is gone; the catcher goes last, so errors raised during teardown still reach it.
void StoryTest::Stop()
{
    TITLE_Stop();
    CREDITS_Stop();
    CREDITS_Destruct();
    LOADING_Destruct();
    STORYBOARD_Stop();
    STORYBOARD_Destruct();
    CUTSCENE_Destruct();
    SPEAKER_Destruct();
    FONT_Destruct();
    TEXTURE_FreeAllTextures();
    SCREENFLASH_Clear();
    INPUT_ClearEvents();
    // Resets the game mode that a test may have changed.
    GAME_SetGameMode(0);
    MAP_SetMapState(MAPSTATE_NONE);
    // The mounted game is released before the renderer is destroyed.
    game.reset();
    RENDERER_Destruct();
    catcher.reset();
}

// Each count steps every story screen, then the loading screen, the screen flash and the game, in
// that order, whether or not a screen is active.
void StoryTest::Ticks(int count)
{
    for (int i = 0; i < count; i++) {
        TITLE_Tick();
        CREDITS_Tick();
        STORYBOARD_Tick();
        CUTSCENE_Tick();
        LOADING_Tick();
        SCREENFLASH_Tick();
        GAME_Tick();
    }
}

bool StoryTest::Press(uint16_t code)
{
    const InputEvent event{INPUTEVENT_PRESSED, code, 0, 0};
    // The || chain stops at the first screen that reports the key handled, so a later screen never
    // sees it; the loading screen is never offered keys.
    return TITLE_HandleInput(event) || CREDITS_HandleInput(event) || STORYBOARD_HandleInput(event) ||
           CUTSCENE_HandleInput(event);
}

std::vector<RecordedDraw> StoryTest::TakeTexts()
{
    std::vector<RecordedDraw> texts;
    for (const RecordedDraw& draw : renderer->draws)
        if (draw.text)
            texts.push_back(draw);
    // The whole record is cleared, non-text draws included.
    renderer->draws.clear();
    return texts;
}
