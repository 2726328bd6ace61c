#include "tests/game/frontend/story/story_fixture.h"

#include "core/game.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/loading.h"
#include "game/world/map.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

class LoadingTest : public StoryTest {
protected:
    void SetUp() override { Start(STORYTEST_Definitions()); }
};

TEST_F(LoadingTest, DefinitionsListPicturesAndBadOnesAreFatal)
{
    Stop();
    Start({{"loadingscreendef/a.txt", "\"first\" { screen = \"one.png\" }\n"},
           {"loadingscreendef/b.txt", "clearloadingscreens \"second\" { screen = \"two.png\" screen = \"three.png\" }"}});
    ASSERT_EQ(LOADING_GetNumImages(), 2u);
    EXPECT_STREQ(LOADING_GetImage(0), "two.png");
    EXPECT_STREQ(LOADING_GetImage(1), "three.png");

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ screen \"a.png\" }", "loading_ParseLoadingScreen: Missing \"=\" in loading screen definition for property "
                                 "\"screen\" in file \"bad.txt\"!\n"},
        {"{ picture = \"a.png\" }", "loading_ParseLoadingScreen: Unknown property \"picture\" in loading screen "
                                    "definition in file \"bad.txt\"!\n"},
    };
    for (const Case& c : cases) {
        Stop();
        try {
            Start({{"loadingscreendef/bad.txt", c.text}});
            ADD_FAILURE() << c.text;
        } catch (const FatalErrorThrown& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(LoadingTest, PicksNeverRepeatAndTheWideTipStaysOffSquareDisplays)
{
    RANDOM_Seed(7);
    uint32_t tip = LOADING_GetTipIndex(), image = LOADING_GetImageIndex();
    EXPECT_EQ(tip, LOADING_NO_TIP);
    EXPECT_EQ(image, LOADING_NO_IMAGE);
    for (int i = 0; i < 500; i++) {
        LOADING_PickTipAndImage();
        EXPECT_NE(LOADING_GetTipIndex(), tip);
        EXPECT_NE(LOADING_GetImageIndex(), image);
        EXPECT_NE(LOADING_GetTipIndex(), 54u);
        tip = LOADING_GetTipIndex();
        image = LOADING_GetImageIndex();
    }
    for (uint32_t i = 0; i < LOADING_NUM_TIPS; i++) {
        EXPECT_EQ(strncmp(LOADING_GetTip(i).text, "PROTIP: ", 8), 0) << i;
        EXPECT_EQ(LOADING_GetTip(i).widescreenOnly, i == 54 ? 1u : 0u) << i;
    }
    // On a wide display the wide tip comes up too.
    Stop();
    Start(STORYTEST_Definitions(), 1280, 720);
    bool wide = false;
    for (int i = 0; i < 2000 && !wide; i++) {
        LOADING_PickTipAndImage();
        wide = LOADING_GetTipIndex() == 54;
    }
    EXPECT_TRUE(wide);
}

// What each loading screen shows, as a player sees one map load after
// another: a picture of the definitions' list and a tip, neither ever the
// one of the load before, every picture and every tip in its turn (the
// tip meant for wide displays only on them), and nothing from outside.
TEST_F(LoadingTest, EachLoadShowsAPictureAndATipOfItsListsAndEveryOneInItsTurn)
{
    const std::set<std::string> listed = {"load_a.png", "load_b.png", "load_c.png", "load_d.png"};
    for (const bool wide : {false, true}) {
        Stop();
        Start({{"loadingscreendef/screens.txt", "\"A\" { screen = \"load_a.png\" screen = \"load_b.png\" }\n"
                                                "\"B\" { screen = \"load_c.png\" screen = \"load_d.png\" }\n"}},
              wide ? 1280 : 1024, wide ? 720 : 768);
        std::map<std::string, int> pictures, tips;
        std::string lastPicture, lastTip;
        for (int load = 0; load < 1500; ++load) {
            LOADING_PickTipAndImage();
            LOADING_LoadImages();
            MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
            renderer->draws.clear();
            LOADING_Draw();
            // The picture under the frame; the tip's lines (a long one wraps
            // on a 4:3 display) after the caption.
            std::vector<std::string> drawn;
            std::string tip;
            for (const RecordedDraw& draw : renderer->draws) {
                if (!draw.text && draw.texture && std::string(draw.texture->name) != "loading_frame.png")
                    drawn.push_back(draw.texture->name);
                if (draw.text && draw.string.rfind("LOADING", 0) != 0)
                    tip += (tip.empty() ? "" : " ") + draw.string;
            }
            ASSERT_EQ(drawn.size(), 1u) << "load " << load << ": one picture";
            ASSERT_TRUE(listed.count(drawn[0])) << "load " << load << ": " << drawn[0] << " is not on the list";
            ASSERT_EQ(tip.rfind("PROTIP: ", 0), 0u) << "load " << load << ": \"" << tip << "\"";
            EXPECT_NE(drawn[0], lastPicture) << "load " << load << ": the picture of the load before";
            EXPECT_NE(tip, lastTip) << "load " << load << ": the tip of the load before";
            ++pictures[drawn[0]];
            ++tips[tip];
            lastPicture = drawn[0];
            lastTip = tip;
            LOADING_FreeImages();
        }
        EXPECT_EQ(pictures.size(), listed.size()) << "every picture of the list shows in its turn";
        for (const auto& [picture, count] : pictures)
            EXPECT_GT(count, 200) << picture << " shows about as often as the others";
        EXPECT_EQ(tips.size(), LOADING_NUM_TIPS - (wide ? 0 : 1))
            << (wide ? "every tip on a wide display" : "every tip but the wide display's one on a 4:3 display");
    }
}

// One picture is always the one; none leaves the screen without a picture.
TEST_F(LoadingTest, OneOrNoPictureStillPicks)
{
    Stop();
    Start({{"loadingscreendef/one.txt", "{ screen = \"load_a.png\" }"}});
    for (int i = 0; i < 3; i++) {
        LOADING_PickTipAndImage();
        EXPECT_EQ(LOADING_GetImageIndex(), 0u);
    }
    Stop();
    Start({});
    LOADING_PickTipAndImage();
    EXPECT_EQ(LOADING_GetImageIndex(), LOADING_NO_IMAGE);
    LOADING_LoadImages();
    MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
    renderer->draws.clear();
    LOADING_Draw();
    for (const RecordedDraw& draw : renderer->draws) {
        if (!draw.text) {
            EXPECT_STREQ(draw.texture ? draw.texture->name : "", "loading_frame.png");
        }
    }
}

// The same long tip: wrapped onto left-aligned lines on 4:3, one centred
// line on 16:9.
TEST_F(LoadingTest, ALongTipWrapsOnASquareDisplay)
{
    const uint32_t longTip = 2;
    for (const bool wide : {false, true}) {
        Stop();
        Start(STORYTEST_Definitions(), wide ? 1366 : 1024, 768);
        loading_SetTip(longTip);
        MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
        LOADING_Draw();
        std::vector<RecordedDraw> texts = TakeTexts();
        std::vector<RecordedDraw> tip;
        for (const RecordedDraw& draw : texts)
            if (draw.string.rfind("LOADING", 0) != 0)
                tip.push_back(draw);
        if (!wide) {
            ASSERT_GE(tip.size(), 2u);
            std::string joined;
            for (size_t i = 0; i < tip.size(); i++) {
                EXPECT_FLOAT_EQ(tip[i].x, 8.0f);
                if (i > 0) {
                    EXPECT_GT(tip[i].y, tip[i - 1].y);
                }
                joined += (i ? " " : "") + tip[i].string;
            }
            EXPECT_EQ(joined, LOADING_GetTip(longTip).text);
        } else {
            ASSERT_EQ(tip.size(), 1u);
            EXPECT_EQ(tip[0].string, LOADING_GetTip(longTip).text);
        }
    }
}

TEST_F(LoadingTest, FinishFadesForSixtyTicksAndTheCaptionCycles)
{
    LOADING_PickTipAndImage();
    LOADING_LoadImages();
    MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
    std::vector<std::string> captions;
    for (int tick = 0; tick < 120; tick += 30) {
        while (GAME_GetTicks() % 120 != uint32_t(tick + 15))
            GAME_Tick();
        LOADING_Draw();
        captions.push_back(TakeTexts().front().string);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"LOADING.", "LOADING..", "LOADING...", "LOADING...."}));

    EXPECT_FALSE(LOADING_IsFadingOut());
    // A load as long as the screen's fade-in: the fade-out starts at once.
    Ticks(30);
    MAP_SetMapState(MAPSTATE_LOADED);
    LOADING_Finish();
    EXPECT_EQ(LOADING_GetCountdown(), 60);
    EXPECT_EQ(SOUND_GetFade(0).kind, 1u) << "the music fades with the picture";
    Ticks(59);
    EXPECT_TRUE(LOADING_IsFadingOut());
    renderer->draws.clear();
    LOADING_Draw();
    ASSERT_FALSE(renderer->draws.empty());
    const RecordedOption* alpha = renderer->draws.back().Find(RENDER_ALPHA);
    ASSERT_NE(alpha, nullptr);
    EXPECT_NEAR(alpha->values[0], 60.0 / 60.0, 1e-6);
    Ticks(1);
    EXPECT_FALSE(LOADING_IsFadingOut());
    Ticks(1);
    EXPECT_EQ(LOADING_GetCountdown(), -1);
}

// A map that loads at once: the screen fades in from black over 30 ticks
// from the map change, and only then fades out, with the music; fading out
// at once, the two fades would meet halfway and the tip never read whole.
TEST_F(LoadingTest, AMapLoadedAtOnceFadesOutOnlyOnceTheScreenHasFadedIn)
{
    // No music fade left from an earlier load of the same process.
    SOUND_StartFade(0, 0, 0, 0);
    LOADING_PickTipAndImage();
    LOADING_LoadImages();
    SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
    MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
    Ticks(2);
    MAP_SetMapState(MAPSTATE_LOADED);
    LOADING_Finish();
    for (int tick = 2; tick < 30; tick++) {
        ASSERT_EQ(LOADING_GetCountdown(), 60) << "tick " << tick;
        EXPECT_TRUE(LOADING_IsFadingOut());
        EXPECT_NE(SOUND_GetFade(0).kind, 1u) << "the music fades before the picture, tick " << tick;
        Ticks(1);
    }
    EXPECT_EQ(SOUND_GetFade(0).kind, 1u) << "the music fades with the picture";
    ASSERT_EQ(SCREENFLASH_GetNumFlashes(), 1);
    EXPECT_EQ(SCREENFLASH_GetFlash(0)->elapsed, 30u) << "the screen has come up whole";
    Ticks(1);
    EXPECT_EQ(LOADING_GetCountdown(), 59);
    Ticks(59);
    EXPECT_FALSE(LOADING_IsFadingOut());
}

// The fade zooms the pictures alone: the caption and the tip are drawn once
// each, where the screen had them, under the black that fades them.
TEST_F(LoadingTest, TheFadeDrawsTheTipOnceWhereTheScreenHadIt)
{
    LOADING_PickTipAndImage();
    LOADING_LoadImages();
    MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
    renderer->draws.clear();
    LOADING_Draw();
    // The caption, then the tip's lines.
    const std::vector<RecordedDraw> steady = TakeTexts();
    ASSERT_GE(steady.size(), 2u);
    MAP_SetMapState(MAPSTATE_LOADED);
    LOADING_Finish();
    Ticks(20);
    LOADING_Draw();
    const std::vector<RecordedDraw> draws = renderer->draws;
    const std::vector<RecordedDraw> fading = TakeTexts();
    ASSERT_EQ(fading.size(), steady.size());
    for (size_t i = 0; i < steady.size(); i++) {
        if (i > 0) {
            EXPECT_EQ(fading[i].string, steady[i].string);
        }
        EXPECT_FLOAT_EQ(fading[i].x, steady[i].x);
        EXPECT_FLOAT_EQ(fading[i].y, steady[i].y);
    }
    ASSERT_FALSE(draws.back().text);
    EXPECT_EQ(draws.back().texture, nullptr) << "the black is drawn last";
}

// The snapshot hides the 3D frame for the whole fade; its last four frames
// draw the scene all the same.
TEST_F(LoadingTest, TheFadeCoversTheSceneButForItsLastFourFrames)
{
    MAP_SetMapState(MAPSTATE_LOADED);
    EXPECT_FALSE(RENDERER_IsSceneCovered());
    LOADING_Finish();
    for (int32_t countdown = 60; countdown >= -1; countdown--) {
        ASSERT_EQ(LOADING_GetCountdown(), countdown);
        EXPECT_EQ(RENDERER_IsSceneCovered(), countdown >= 4) << countdown;
        Ticks(1);
    }
    // A cover left behind never hides a running map.
    LOADING_Finish();
    EXPECT_TRUE(RENDERER_IsSceneCovered());
    MAP_SetMapState(MAPSTATE_RUNNING);
    EXPECT_FALSE(RENDERER_IsSceneCovered());
    RENDERER_SetSceneCovered(false);
}
