/*
 * Runs the credits as a small state machine held in file-level counters. CREDITS_Start resets
 * them, CREDITS_Tick turns the page every CREDITS_PAGE_TICKS ticks until the last page, and
 * CREDITS_HandleInput starts a 30-tick fade. The fade's end either leaves the credits or switches
 * to the summary page, where the carried run's totals award end-of-episode achievements.
 * CREDITS_Draw reads the same counters to draw black, the current page or the summary, and a black
 * overlay that thickens during the fade. The "begincredits" command stops other screens first and
 * rolls with returnToMainMenu set, which skips the summary.
 */
#include "game/frontend/story/credits.h"

#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "core/input.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/continue_prompt.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/format_short.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"

static uint8_t credits_active;
static uint8_t credits_returnToMainMenu;
// Set only when the credits music actually started, so that Stop unloads it only then.
static uint8_t credits_musicStarted;
// Ticks left on the current page, counting down from CREDITS_PAGE_TICKS. On the last page it runs
// to zero and stays there.
static uint32_t credits_pageTimer;
static uint32_t credits_pageIndex;
// Ticks left in the fade started by input. While it is nonzero, further input is refused and the
// overlay's alpha follows it.
static uint32_t credits_fadeTimer;

void CREDITS_Construct()
{
    credits_active = 0;
    credits_returnToMainMenu = 0;
    credits_musicStarted = 0;
    credits_pageTimer = credits_pageIndex = credits_fadeTimer = 0;
    credits_BuildRoll();
}

void CREDITS_Start(bool returnToMainMenu)
{
    credits_pageIndex = 0;
    credits_fadeTimer = 0;
    credits_active = 1;
    credits_pageTimer = CREDITS_PAGE_TICKS;
    credits_returnToMainMenu = returnToMainMenu ? 1 : 0;
    // The summary music is loaded up front and played only at the switch to the summary.
    credits_musicStarted = SOUND_PlayMusic("Credits", 1, 3) ? 1 : 0;
    SOUND_LoadMusicFile("Summary");
}

void CREDITS_Stop()
{
    credits_active = 0;
    if (credits_musicStarted) {
        SOUND_UnloadMusic("Credits");
        credits_musicStarted = 0;
    }
    SOUND_UnloadMusic("Summary");
}

void CREDITS_BeginCreditsCommand()
{
    // Unloading under the loading thread would pull the map from under it.
    const uint32_t mapState = MAP_GetMapState();
    if (mapState == MAPSTATE_THREAD_RUNNING || mapState == MAPSTATE_THREAD_DONE) {
        CONSOLE_Printf(2, "%s: A map is loading; try again when it runs.", "CREDITS_BeginCreditsCommand");
        return;
    }
    // Every other screen that could be showing is stopped and the carried run is cleared. With
    // returnToMainMenu set, this roll never reaches the summary.
    MAP_UnloadMap();
    TITLE_Stop();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    PLAYER_ClearCarriedState();
    MENU_CloseAllMenus();
    CUTSCENE_Stop();
    STORYBOARD_Stop();
    REPLAY_StopAll();
    CREDITS_Start(true);
}

static ConsoleCommand credits_beginCreditsCommand("begincredits",
                                                  [](const CommandArgs&) { CREDITS_BeginCreditsCommand(); });

bool CREDITS_IsActive()
{
    return credits_active != 0;
}

uint32_t CREDITS_GetPageIndex()
{
    return credits_pageIndex;
}

uint32_t CREDITS_GetFadeTimer()
{
    return credits_fadeTimer;
}

// ---------------------------------------------------------------- the end of a run

void CREDITS_UnlockRunAchievements()
{
    const CarriedPlayerState& run = PLAYER_GetCarriedState();
    const int32_t score = int32_t(run.score);
    // Counters 0 to 2 hold what the run collected and 3 to 5 the totals available. Counter 6 holds
    // the elapsed ticks, 8 the continues used and 9 the skill; counter 7, the longest kill chain,
    // is only shown in the summary.
    const int32_t kills = int32_t(run.counters[0]), treasure = int32_t(run.counters[1]), secrets = int32_t(run.counters[2]);
    const int32_t totalKills = int32_t(run.counters[3]), totalTreasure = int32_t(run.counters[4]), totalSecrets = int32_t(run.counters[5]);
    const int32_t ticks = int32_t(run.counters[6]), continues = int32_t(run.counters[8]), skill = int32_t(run.counters[9]);
    // The flags map in order to achievements 12 to 20. The time flag needs at most 216000 ticks,
    // which credits_FormatSummary shows as 1:00:00.
    const bool earned[9] = {kills == totalKills,  treasure == totalTreasure, secrets == totalSecrets,
                            ticks < 216001,       score >= 5000000,         continues == 0,
                            skill >= 2,           skill >= 3,               skill >= 4};
    for (int32_t i = 0; i < 9; i++)
        if (earned[i])
            ACHIEVEMENTS_UnlockAchievement(12 + i); // ACHIEVEMENT_RUN_EPISODE1_KILLS and on
    // The persistent profile flag makes the bonus skill unlock only once, and runs with mods
    // loaded never grant it.
    if (!FILE_ModsLoaded() && skill >= 3 && !PROFILE_GetUnlockFlag()) {
        PROFILE_SetUnlockFlag(1);
        MENU_UnlockBonusSkill();
    }
}

// ---------------------------------------------------------------- input and tick

bool CREDITS_HandleInput(const InputEvent& event)
{
    // Input counts only while no fade runs, and only for presses.
    if (!credits_active || credits_fadeTimer != 0 || event.type != INPUTEVENT_PRESSED)
        return false;
    // Before the last page, only codes 1 and 277 start the fade; on the last page and on the
    // summary any press does. For example, a code-1 press on page 3 fades straight to the summary,
    // or to the main menu for a command roll.
    if (event.code != 1 && event.code != 277 && credits_pageIndex < CREDITS_NUM_PAGES - 1)
        return false;
    credits_fadeTimer = 30;
    SOUND_StartFade(0, 1, 0, 30);
    return true;
}

void CREDITS_Tick()
{
    if (!credits_active)
        return;
    if (credits_pageTimer > 0) {
        credits_pageTimer--;
        // The last page, index 14, never advances: its timer reaches zero and the page waits for a
        // key.
        if (credits_pageTimer == 0 && credits_pageIndex < CREDITS_NUM_PAGES - 1) {
            credits_pageIndex++;
            credits_pageTimer = CREDITS_PAGE_TICKS;
            // Holding key 29 at the moment the last page arrives replaces its heading and scale
            // and drops its names. The change stays in the page table until credits_BuildRoll runs
            // again.
            if (credits_pageIndex == CREDITS_NUM_PAGES - 1 && INPUT_IsKeyDown(29)) {
                CreditsEntry& last = credits_GetPage(CREDITS_NUM_PAGES - 1);
                last.names.clear();
                TEXT_Copy(last.heading, "TORV WILL RETURN IN THE AVENGERS");
                last.scale = 1.5f;
            }
        }
    }
    if (credits_fadeTimer > 0) {
        credits_fadeTimer--;
        // Nothing more happens until the tick on which the fade reaches zero.
        if (credits_fadeTimer != 0)
            return;
        SOUND_StopMusic();
        // At the fade's end, a command roll leaves to the main menu and a fade from the summary
        // leaves to the title. Any other fade lands on the summary, where a further key fades
        // again.
        if (credits_returnToMainMenu) {
            CREDITS_Stop();
            MENU_ReturnToMainMenu();
        } else if (credits_pageIndex == CREDITS_SUMMARY_PAGE) {
            CREDITS_Stop();
            TITLE_Start();
        } else {
            credits_pageIndex = CREDITS_SUMMARY_PAGE;
            // Achievements are checked only for a run that started an episode; the summary is
            // shown either way.
            if (PLAYER_GetCarriedState().episodeStarted)
                CREDITS_UnlockRunAchievements();
            SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
            SOUND_PlayMusic("Summary", 1, 3);
        }
    }
}

// ---------------------------------------------------------------- drawing

void credits_FormatSummary(CreditsSummaryLine (&lines)[6])
{
    const CarriedPlayerState& run = PLAYER_GetCarriedState();
    const int32_t ticks = int32_t(run.counters[6]);
    lines[0].label = "Score";
    PLAYER_FormatNumberWithCommas(run.score, sizeof(lines[0].value), lines[0].value);
    lines[1].label = "Kills";
    UTIL_FormatShort(lines[1].value, "%d / %d", int32_t(run.counters[0]), int32_t(run.counters[3]));
    lines[2].label = "Treasure";
    UTIL_FormatShort(lines[2].value, "%d / %d", int32_t(run.counters[1]), int32_t(run.counters[4]));
    lines[3].label = "Secrets";
    UTIL_FormatShort(lines[3].value, "%d / %d", int32_t(run.counters[2]), int32_t(run.counters[5]));
    lines[4].label = "Longest Kill Chain";
    KILLCHAIN_FormatChain(run.counters[7], lines[4].value, sizeof(lines[4].value));
    lines[5].label = "Time";
    // Time is counted at 60 ticks a second. For example, 250000 ticks give 250000/216000 = 1 hour,
    // 250000/3600 % 60 = 9 minutes and 250000/60 % 60 = 26 seconds, shown as 1:09:26.
    UTIL_FormatShort(lines[5].value, "%d:%02d:%02d", ticks / 216000, ticks / 3600 % 60, ticks / 60 % 60);
}

static void credits_Text(const Font* font, const char* text, float x, float y, float scale, float alpha = 1.0f)
{
    RENDERER_DrawText(text, x, y, RENDER_4_3, RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_ALPHA,
                      double(alpha), RENDER_END);
}

// Labels start at x 192 and values are right-aligned to x 832, one font height apart, starting two
// heights below the subtitle. The closing line is right-aligned to x 960 at double scale.
static void credits_DrawSummary()
{
    const Font* font = FONT_GetDefaultFont();
    if (!font)
        return;
    const float f = float(font->height);
    credits_Text(font, "THANKS FOR PLAYING!", 64, 128, 2);
    credits_Text(font, "Episode Summary", 128, 256, 1);
    CreditsSummaryLine lines[6];
    credits_FormatSummary(lines);
    float y = 256 + 2 * f;
    for (const CreditsSummaryLine& line : lines) {
        credits_Text(font, line.label, 192, y, 1);
        credits_Text(font, line.value, 832 - FONT_GetStringWidth(font, line.value, 0), y, 1);
        y += f;
    }
    const char* tuned = "STAY TUNED FOR MORE!";
    credits_Text(font, tuned, 960 - FONT_GetScaledStringWidth(font, tuned, 2, 0), 640 - 2 * f, 2);
}

// Each page fades in over 30 ticks and out over 30; the last one never
// fades out.
static float credits_PageAlpha()
{
    const uint32_t T = credits_pageTimer;
    // T counts down from 180. T=180 gives alpha 0 and T=179 gives 1/30; 150 and below give full
    // alpha; below 30 the alpha falls again, so T=15 gives 0.5.
    if (T < 30 && credits_pageIndex < CREDITS_NUM_PAGES - 1)
        return float(T) / 30.0f;
    if (T > 150)
        return float(180 - T) / 30.0f;
    return 1.0f;
}

static void credits_DrawPage(const CreditsEntry& page)
{
    const Font* headingFont = FONT_GetFont(4);
    const Font* nameFont = FONT_GetFont(2);
    if (!headingFont || !nameFont)
        return;
    const float c = page.scale;
    const float lineHeight = float(nameFont->height);
    // The block height adds the heading, one blank name line when there are names, and one or two
    // name lines per name. For example, with a heading 40 high, names 20 high and two names of
    // which one has a second line, the block is 40 + 20 + 40 + 20 = 120. At scale 1.5 the heading
    // then starts at 384 - 60 * 1.5 = 294.
    uint32_t block = headingFont->height;
    if (!page.names.empty())
        block += nameFont->height;
    for (const CreditsName& name : page.names)
        block += nameFont->height * (name.secondLine[0] ? 2 : 1);
    float y = 384.0f - float(block / 2) * c;
    const float alpha = credits_PageAlpha();
    RENDERER_DrawText(page.heading, 512.0f - FONT_GetScaledStringWidth(headingFont, page.heading, c, 0) / 2, y,
                      RENDER_4_3, RENDER_FONT, headingFont, RENDER_SCALE, double(c), RENDER_COLOR, 1.0, 1.0, 0.125,
                      RENDER_ALPHA, double(alpha), RENDER_END);
    // The heading takes two name lines of space, which covers the blank line counted in the block.
    y += 2 * lineHeight * c;
    for (const CreditsName& name : page.names) {
        credits_Text(nameFont, name.name, 512.0f - FONT_GetScaledStringWidth(nameFont, name.name, c, 0) / 2, y, c,
                     alpha);
        if (name.secondLine[0]) {
            y += lineHeight * c;
            // Second lines are drawn at two-thirds of the page's scale and centred on their own
            // width.
            const float small = 0.67f * c;
            credits_Text(nameFont, name.secondLine,
                         512.0f - FONT_GetScaledStringWidth(nameFont, name.secondLine, small, 0) / 2, y, small, alpha);
        }
        y += lineHeight * c;
    }
}

static void credits_Black(float alpha)
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    // Covers the whole screen rectangle rather than the 4:3 area the text uses.
    RENDERER_DrawQuad(nullptr, float(rect->left), float(rect->top), RENDER_SIZE, double(rect->right - rect->left),
                      double(rect->bottom - rect->top), RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_ALPHA, double(alpha),
                      RENDER_END);
}

void CREDITS_Draw()
{
    if (!credits_active)
        return;
    credits_Black(1.0f);
    if (credits_pageIndex == CREDITS_SUMMARY_PAGE) {
        credits_DrawSummary();
        PROMPT_DrawContinue("ENTER: Continue", "A: Continue");
    } else {
        // Index 15 is drawn as the summary, so GetPage's clamp is not reached from here.
        credits_DrawPage(CREDITS_GetPage(credits_pageIndex));
        // Only the last page shows the continue prompt. It fades in with the page, which never
        // fades out.
        if (credits_pageIndex == CREDITS_NUM_PAGES - 1)
            PROMPT_DrawContinue("ENTER: Continue", "A: Continue", credits_PageAlpha());
    }
    if (credits_fadeTimer > 0)
        credits_Black(float(31 - int32_t(credits_fadeTimer)) / 30.0f);
}
