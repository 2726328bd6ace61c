/*
 * Runs the title sequence as a tick-driven state machine: a black pause, a logo fading in, holding
 * and fading out, then the title screen. If the title sits idle, a snapshot of it fades out and
 * one of three demo replays plays in turn. Confirming on the title fades into the main menu, and
 * confirming during a demo fades back. title_timer counts each state down, title_texture holds the
 * snapshot the fades draw, and key presses are also matched against two code sequences. A mouse
 * rectangle laid out from the banner opens a locally written sign-up page.
 */
#include "game/frontend/story/title.h"

#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/format_short.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One step of a code sequence: the code it expects and whether it has been matched.
struct TitleSequenceStep {
    uint16_t code;
    uint8_t matched;
};

static uint32_t title_state;
static uint32_t title_timer;
// Ticks spent on the title screen and in the fade to a demo.
static uint32_t title_ticks;
// Starts at 2, so the first demo played is index 0; index 2 finishing sends the game back through
// the intro.
static uint32_t title_demoIndex;
static uint8_t title_musicStarted;
static uint8_t title_signUpHover;
static uint8_t title_livesCodeEntered;
// The sign-up button in display pixels: left, top, right, bottom.
static int32_t title_signUpRect[4];
static char title_banner[32];
// A rendered snapshot of the title, drawn during the fades to the demo and to the game.
static TextureRecord title_texture;
static TitleSequenceStep title_keyboard[TITLE_SEQUENCE_LENGTH];
static TitleSequenceStep title_gamepad[TITLE_SEQUENCE_LENGTH];

// The two code sequences tested step by step by title_MatchSequence; either one completed sets the
// lives code.
const uint16_t TITLE_KEYBOARD_SEQUENCE[TITLE_SEQUENCE_LENGTH] = {19, 19, 31, 31, 17, 33, 17, 33, 46, 44, 46, 44};
const uint16_t TITLE_GAMEPAD_SEQUENCE[TITLE_SEQUENCE_LENGTH] = {789, 719, 991, 938, 493, 870,
                                                                794, 133, 198, 807, 946, 456};

// The release moment the banner counts down to: 2014-10-01 05:59:59 UTC.
static const time_t title_RELEASE_TIME = 1412143199;
// Played in turn as title_demoIndex cycles 0, 1, 2.
static const char* const title_DEMOS[3] = {"titledemo1.qrp", "titledemo2.qrp", "titledemo3.qrp"};
static const char* const title_PICTURES[] = {"sky_tiled_horizontal.png", "buildings.png", "colors.png",
                                             "horde.png",  "lizard_dudes.png", "torv.png",
                                             "torv_glow.png", "quarnlogo.png", "pressenterkey.png"};
// What a running demo shows of the title: the prompt and the corner logo.
static const char* const title_DEMO_PICTURES[] = {"quarnlogo.png", "pressenterkey.png"};

// ---------------------------------------------------------------- the sign-up page

// The page says what signing up would give and is written fresh into the
// user folder each time, so that it opens without a network.
static const char* const title_SIGNUP_PAGE =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quarn: Notify Me!</title></head>\n"
    "<body style=\"background:#100f15;color:#f0e0b0;font-family:sans-serif;text-align:center\">\n"
    "<h1>QUARN</h1>\n<p>The full release is coming. Keep an eye on this page for the news.</p>\n"
    "</body></html>\n";

static void title_OpenWithXdgOpen(const char* address)
{
    // Two forks: the page opener runs on its own and leaves no zombie.
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", address, static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

// The opener can be replaced through TITLE_SetPageOpener; passing null restores the xdg-open
// default.
static TitlePageOpener title_pageOpener = title_OpenWithXdgOpen;

void TITLE_SetPageOpener(TitlePageOpener opener)
{
    title_pageOpener = opener ? opener : title_OpenWithXdgOpen;
}

static void title_OpenSignUpPage()
{
    // The page is rewritten each time; if the file can't be written the opener is still called
    // with the path.
    const std::string path = std::string(FILE_GetUserDirectory()) + "/notify.html";
    if (FILE* file = fopen(path.c_str(), "wb")) {
        fputs(title_SIGNUP_PAGE, file);
        fclose(file);
    }
    title_pageOpener(("file://" + path).c_str());
}

// ---------------------------------------------------------------- start-up and layout

void title_ComposeBanner(time_t now, char (&banner)[32])
{
    // Whole days are counted by truncating division: 2.5 days left reads "2 days", 1.9 reads "1
    // day", and anything under a day, as well as any time after the moment, reads as imminent.
    const long long days = (static_cast<long long>(title_RELEASE_TIME) - static_cast<long long>(now)) / 86400;
    if (days > 1)
        UTIL_FormatShort(banner, "Full release in: %d days!", int(days));
    else if (days == 1)
        UTIL_FormatShort(banner, "Full release in: 1 day!!");
    else {
        UTIL_FormatShort(banner, "Full release: ^caIMMINENT^c-!");
        // Only the imminent text carries colour codes, so only it is converted.
        FONT_ProcessColorCodes(banner);
    }
}

static void title_ClearSequences()
{
    for (int i = 0; i < TITLE_SEQUENCE_LENGTH; i++) {
        title_keyboard[i] = {TITLE_KEYBOARD_SEQUENCE[i], 0};
        title_gamepad[i] = {TITLE_GAMEPAD_SEQUENCE[i], 0};
    }
}

void TITLE_Construct()
{
    title_state = TITLESTATE_OFF;
    title_timer = 0;
    title_ticks = 0;
    title_demoIndex = 2;
    title_musicStarted = 0;
    title_signUpHover = 0;
    title_livesCodeEntered = 0;
    title_texture = TextureRecord{};
    title_ClearSequences();
    title_ComposeBanner(time(nullptr), title_banner);
    // The layout depends on the banner's width, so it is computed after the banner is composed.
    TITLE_UpdateLayout();
}

// Lays out the sign-up button under the banner in the 1024 by 768 frame, then maps it to pixels:
// vertically by height over 768, horizontally into a centred 4:3 column. For example at 1920 by
// 1080 the column is 1440 wide with a 240 offset, so frame x 100 becomes 100 * 1440 / 1024 + 240 =
// 380.
void TITLE_UpdateLayout()
{
    const Font* font = FONT_GetFont(2);
    const float f = font ? float(font->height) : 0.0f;
    const float half = font ? FONT_GetStringWidth(font, title_banner, 0) / 2 : 0.0f;
    const float label = font ? FONT_GetStringWidth(font, "Notify Me!", 0) * 1.625f : 0.0f;
    const int32_t x0 = int32_t(half - label / 2);
    const int32_t y0 = int32_t(768 - 5 * f);
    int32_t left = x0 + 24, top = y0 - 8, right = int32_t(label) + x0 + 40, bottom = int32_t(1.625f * f) + y0 + 8;
    const int32_t width = int32_t(RENDERER_GetDisplayWidth()), height = int32_t(RENDERER_GetDisplayHeight());
    const int32_t w43 = int32_t(4.0f * float(height) / 3.0f);
    top = int32_t(float(top) * float(height) / 768.0f);
    bottom = int32_t(float(bottom) * float(height) / 768.0f);
    left = int32_t(float(left) * float(w43) / 1024.0f) + (width - w43) / 2;
    right = int32_t(float(right) * float(w43) / 1024.0f) + (width - w43) / 2;
    title_signUpRect[0] = left;
    title_signUpRect[1] = top;
    title_signUpRect[2] = right;
    title_signUpRect[3] = bottom;
}

bool TITLE_CheckCommandLine()
{
    std::vector<std::string> map;
    return !ARGS_GetSwitchArgs("+map", map);
}

// ---------------------------------------------------------------- starting and stopping

void TITLE_PrecacheTextures()
{
    // Loads all title pictures into the title texture group and then the menus' pictures.
    for (const char* picture : title_PICTURES)
        TEXTURE_LoadTexture(picture, TEXTURE_TITLE, true);
    TEXTURE_SortTextures(TEXTURE_TITLE);
    MENU_PrecacheTextures();
}

// The demo's map change closed the menus, and with them went the title's
// pictures: the two drawn over the demo are loaded again once its map runs.
// They stay while it plays, and go with the menus' pictures when it ends
// (or when anything else closes the menus under it).
static void title_LoadDemoPictures()
{
    for (const char* picture : title_DEMO_PICTURES)
        TEXTURE_LoadTexture(picture, TEXTURE_TITLE, true);
    TEXTURE_SortTextures(TEXTURE_TITLE);
}

static void title_DrawLogoAlone()
{
    if (const TextureRecord* logo = TEXTURE_FindTexture("quarnlogo.png", TEXTURE_TITLE))
        RENDERER_DrawQuad(logo, 192.0f, 64.0f, RENDER_4_3, RENDER_SIZE, 640.0, 256.0, RENDER_END);
}

static void title_DrawWholeTitle()
{
    title_DrawTitleScreen();
    title_DrawVersionLines();
}

static TextureRecord title_Render(void (*draw)())
{
    // Draws the given function into a texture, which becomes the snapshot that fades display.
    const RenderCallback callback{draw};
    return RENDERER_RenderCallbackToTexture(&callback);
}

void TITLE_StartIntro()
{
    TITLE_PrecacheTextures();
    title_state = TITLESTATE_BLACK;
    // The black pause lasts 31 ticks, since a state acts on the tick after its timer reaches 0.
    title_timer = 30;
}

void TITLE_Start()
{
    title_signUpHover = 0;
    TITLE_PrecacheTextures();
    title_state = TITLESTATE_TITLE;
    title_timer = TITLE_IDLE_TICKS;
    title_ticks = 0;
    // The flag records whether the music started, so that TITLE_Stop unloads it only then.
    title_musicStarted = SOUND_PlayMusic("Title", 1, 3) ? 1 : 0;
    // The snapshot first holds the logo alone; it is redrawn with the whole title before either
    // fade.
    title_texture = title_Render(title_DrawLogoAlone);
}

void TITLE_Stop()
{
    // DEMO_START is kept, so that a stop while the demo loads leaves the tick still waiting for
    // the demo's map.
    if (title_state != TITLESTATE_DEMO_START)
        title_state = TITLESTATE_OFF;
    if (title_musicStarted) {
        SOUND_UnloadMusic("title.ogg");
        title_musicStarted = 0;
    }
}

uint32_t TITLE_GetState()
{
    return title_state;
}

uint32_t TITLE_GetTimer()
{
    return title_timer;
}

uint32_t TITLE_GetTitleTicks()
{
    return title_ticks;
}

uint32_t TITLE_GetDemoIndex()
{
    return title_demoIndex;
}

bool TITLE_GetLivesCodeEntered()
{
    return title_livesCodeEntered != 0;
}

void TITLE_SetLivesCodeEntered(bool entered)
{
    title_livesCodeEntered = entered ? 1 : 0;
    // Clearing the flag also resets both sequences, so the code has to be entered again from its
    // first step.
    if (!entered)
        title_ClearSequences();
}

void TITLE_GetSignUpRect(int32_t rect[4])
{
    for (int i = 0; i < 4; i++)
        rect[i] = title_signUpRect[i];
}

bool TITLE_GetSignUpHover()
{
    return title_signUpHover != 0;
}

void TITLE_OnDeviceReset()
{
    // Only the two fades draw the snapshot, so only they need it rebuilt.
    if (title_state == TITLESTATE_DEMO_FADE || title_state == TITLESTATE_START_FADE)
        title_texture = title_Render(title_DrawWholeTitle);
}

// ---------------------------------------------------------------- input

static void title_StartGame()
{
    // Snapshots the title, plays the start sound (a different one after the code) and fades the
    // sound over the same 60 ticks as the picture.
    title_texture = title_Render(title_DrawWholeTitle);
    if (title_livesCodeEntered) {
        SOUND_PlaySoundEffect("menu_titlestart_30lives.wav", nullptr, 1.0f, 8, 2, 0, 0);
        ACHIEVEMENTS_UnlockAchievement(47); // ACHIEVEMENT_EXPLORATION_30LIVESCODE
    } else
        SOUND_PlaySoundEffect("menu_titlestart.wav", nullptr, 1.0f, 8, 2, 0, 0);
    SOUND_StartFade(0, 1, 0, 60);
    title_state = TITLESTATE_START_FADE;
    title_timer = 60;
}

static void title_BeginDemoFade()
{
    title_texture = title_Render(title_DrawWholeTitle);
    title_state = TITLESTATE_DEMO_FADE;
    title_timer = 120;
    SOUND_StartFade(0, 1, 0, 120);
}

static bool title_Confirm()
{
    // From the title this starts the game; during a demo it begins the 30-tick fade back. The
    // event counts as handled in every state.
    if (title_state == TITLESTATE_TITLE)
        title_StartGame();
    else if (title_state == TITLESTATE_DEMO) {
        title_state = TITLESTATE_DEMO_END;
        title_timer = 30;
    }
    return true;
}

// One key against one sequence; true when it completed the sequence.
static bool title_MatchSequence(TitleSequenceStep (&sequence)[TITLE_SEQUENCE_LENGTH], uint16_t code)
{
    // Finds the first unmatched step. A completed sequence returns false for further keys until it
    // is cleared.
    int step = 0;
    while (step < TITLE_SEQUENCE_LENGTH && sequence[step].matched)
        step++;
    if (step == TITLE_SEQUENCE_LENGTH)
        return false;
    // A wrong code resets every step and is not tried against the first step again, so it can't
    // begin a new attempt.
    if (sequence[step].code != code) {
        for (TitleSequenceStep& s : sequence)
            s.matched = 0;
        return false;
    }
    sequence[step].matched = 1;
    return step == TITLE_SEQUENCE_LENGTH - 1;
}

bool TITLE_HandleInput(const InputEvent& event)
{
    // The title takes no input while off or while a menu is open.
    if (title_state == TITLESTATE_OFF || MENU_IsMenuOpen(true))
        return false;
    switch (event.type) {
    case INPUTEVENT_MOUSEMOVED: {
        int32_t y = event.value2;
        const DisplayMode* mode = RENDERER_GetCurrentDisplayMode();
        // In fullscreen with a mode shorter than the screen, the picture is centred, so the mouse
        // y is shifted by half the difference: a 1200-high screen with a 1080 mode moves y up by
        // 60.
        if (vid_fullscreen.GetValue() && mode && mode->screenHeight != mode->height)
            y -= (int32_t(mode->screenHeight) - int32_t(mode->height)) / 2;
        const int32_t x = event.value1;
        title_signUpHover = x >= title_signUpRect[0] && x <= title_signUpRect[2] && y >= title_signUpRect[1] &&
                            y <= title_signUpRect[3];
        return true;
    }
    case INPUTEVENT_LEFTUP:
        // Opening the page waits for the release inside the button; a press inside it is passed
        // on, so it doesn't also confirm.
        if (!title_signUpHover)
            return false;
        title_OpenSignUpPage();
        title_signUpHover = 0;
        return true;
    case INPUTEVENT_LEFTDOWN:
        if (title_signUpHover)
            return false;
        return title_Confirm();
    case INPUTEVENT_PRESSED:
        switch (event.code) {
        case 256: // left mouse button
        case 28:  // Enter
        case 156: // keypad Enter
        case 270: // pad Start
        case 276: // pad A
            return title_Confirm();
        default:
            break;
        }
        // This code skips the held logo to its fade out but leaves the event unhandled.
        if (event.code == 1 && title_state == TITLESTATE_LOGO) {
            title_state = TITLESTATE_LOGO_OUT;
            title_timer = 30;
            return false;
        }
        if (!title_livesCodeEntered) {
            // Both sequences advance on every key; the gamepad one is skipped only when the
            // keyboard one has just completed.
            if (title_MatchSequence(title_keyboard, event.code) || title_MatchSequence(title_gamepad, event.code))
                title_livesCodeEntered = 1;
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- tick

static void title_EndDemo()
{
    // Clears the menus, map, intermission, game-over screen and carried player state before the
    // title returns; after the third demo the intro plays again.
    MENU_CloseAllMenus();
    MAP_UnloadMap();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    PLAYER_ClearCarriedState();
    if (title_demoIndex == 2)
        TITLE_StartIntro();
    else
        TITLE_Start();
    REPLAY_StopAll();
    // A black flash with fadeOut 1, as the demo gives way to the title.
    SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
}

static void title_StartDemo()
{
    // Advances to the next demo, wrapping 2 to 0.
    title_demoIndex = (title_demoIndex + 1) % 3;
    title_state = TITLESTATE_DEMO_START;
    // A demo that is missing or refused would leave nothing on the screen:
    // the title comes back instead.
    if (!REPLAY_LoadReplayFile(title_DEMOS[title_demoIndex]) && title_state == TITLESTATE_DEMO_START) {
        title_state = TITLESTATE_OFF;
        TITLE_Start();
    }
}

void TITLE_Tick()
{
    const uint32_t state = title_state;
    // Read before the decrement, so a timer of N runs its state for N + 1 ticks.
    const bool timerDone = title_timer == 0;
    switch (state) {
    case TITLESTATE_BLACK:
    case TITLESTATE_LOGO_IN:
    case TITLESTATE_LOGO:
        if (!timerDone)
            title_timer--;
        else {
            // Steps to the next intro state. The timer set is 30 for the logo fading in, 90 for
            // the logo held and 30 for its fade out, chosen by the state being left.
            title_state = state + 1;
            title_timer = state == TITLESTATE_LOGO_IN ? 90 : 30;
        }
        break;
    case TITLESTATE_LOGO_OUT:
        if (!timerDone)
            title_timer--;
        else {
            TITLE_Start();
            // The title opens with a white flash.
            SCREENFLASH_AddFlash(1, 0xFFFFFFFFu, 30);
        }
        break;
    case TITLESTATE_TITLE:
        title_ticks++;
        if (!timerDone)
            title_timer--;
        else
            title_BeginDemoFade();
        break;
    case TITLESTATE_DEMO_FADE:
        title_ticks++;
        if (!timerDone)
            title_timer--;
        else
            title_StartDemo();
        break;
    case TITLESTATE_DEMO_START:
        // The demo's map must be running before its pictures are reloaded; the demo then shows for
        // 1800 ticks unless confirmed sooner.
        if (MAP_GetMapState() == MAPSTATE_RUNNING) {
            title_LoadDemoPictures();
            title_state = TITLESTATE_DEMO;
            title_timer = 1800;
        }
        break;
    case TITLESTATE_DEMO:
        if (!timerDone)
            title_timer--;
        else {
            title_state = TITLESTATE_DEMO_END;
            title_timer = 30;
        }
        break;
    case TITLESTATE_DEMO_END:
        if (!timerDone) {
            // The fade back pauses while a menu is open over the demo.
            if (!MENU_IsMenuOpen(true))
                title_timer--;
        } else
            title_EndDemo();
        break;
    case TITLESTATE_START_FADE:
        if (!timerDone)
            title_timer--;
        else {
            // After the 60-tick fade the music stops, the title shuts down and the main menu
            // opens.
            SOUND_StopMusic();
            TITLE_Stop();
            MENU_OpenMainMenu();
        }
        break;
    default:
        break;
    }
    // Ticks are resynced during the intro, the title and the fade to the game; the demo states are
    // left out.
    if ((state >= TITLESTATE_BLACK && state <= TITLESTATE_TITLE) || state == TITLESTATE_START_FADE)
        MAIN_ResyncTicks();
}

// ---------------------------------------------------------------- drawing

static void title_Black(float alpha)
{
    // Darkens the renderer's screen rectangle; nothing is drawn when there is none.
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    RENDERER_DrawQuad(nullptr, float(rect->left), float(rect->top), RENDER_SIZE, double(rect->right - rect->left),
                      double(rect->bottom - rect->top), RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_ALPHA, double(alpha),
                      RENDER_END);
}

static float title_Clamp01(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// The prompt and the corner logo over a running demo.
static void title_DrawDemoOverlay()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    if (const TextureRecord* prompt = TEXTURE_FindTexture("pressenterkey.png", TEXTURE_TITLE)) {
        const float height = 64.0f;
        const float width = prompt->imageHeight ? height * float(prompt->imageWidth) / float(prompt->imageHeight) : 0;
        // Stays fully shown for half of each 180-tick cycle and dips to invisible and back in the
        // other half.
        const float alpha = std::min(1.0f, 1.0f + std::sin(float(GAME_GetTicks()) * 6.2831853f / 180.0f));
        RENDERER_DrawQuad(prompt, 512.0f - width / 2, 480.0f - height / 2, RENDER_4_3, RENDER_SIZE, double(width),
                          double(height), RENDER_ALPHA, double(alpha), RENDER_END);
    }
    if (const TextureRecord* logo = TEXTURE_FindTexture("quarnlogo.png", TEXTURE_TITLE)) {
        // The logo is 160 units high out of 768 and sits 16 units in from the bottom-right corner.
        const float unit = float(rect->bottom - rect->top) / 768.0f;
        const float height = 160.0f * unit;
        const float width = logo->imageHeight ? height * float(logo->imageWidth) / float(logo->imageHeight) : 0;
        RENDERER_DrawQuad(logo, float(rect->right) - 16.0f * unit - width, float(rect->bottom) - 16.0f * unit - height,
                          RENDER_SIZE, double(width), double(height), RENDER_END);
    }
}

void TITLE_Draw()
{
    switch (title_state) {
    case TITLESTATE_BLACK:
        title_Black(1.0f);
        break;
    case TITLESTATE_LOGO_IN:
    case TITLESTATE_LOGO:
    case TITLESTATE_LOGO_OUT:
        if (const TextureRecord* logo = TEXTURE_FindTexture("orrindale.png", TEXTURE_GENERAL))
            RENDERER_DrawFittedScreenImage(logo, true, true);
        // The logo fades in from black over the 30-tick entry and back to black over the 30-tick
        // exit.
        if (title_state == TITLESTATE_LOGO_IN)
            title_Black(float(title_timer) / 30.0f);
        else if (title_state == TITLESTATE_LOGO_OUT)
            title_Black(1.0f - float(title_timer) / 30.0f);
        break;
    case TITLESTATE_TITLE:
        title_DrawTitleScreen();
        title_DrawVersionLines();
        break;
    case TITLESTATE_DEMO_FADE:
    case TITLESTATE_START_FADE: {
        const float length = title_state == TITLESTATE_DEMO_FADE ? 120.0f : 60.0f;
        // v climbs from 0 to 1 as the timer runs down: on the 60-tick start fade, a timer of 30
        // gives 0.5, zooming the snapshot halfway and darkening it by half.
        const float v = title_Clamp01((length - float(title_timer)) / length);
        RENDERER_DrawZoomedScreenImage(&title_texture, v);
        title_Black(v);
        break;
    }
    case TITLESTATE_DEMO:
    case TITLESTATE_DEMO_END:
        title_DrawDemoOverlay();
        if (title_state == TITLESTATE_DEMO_END)
            title_Black(float(30 - int32_t(title_timer)) / 30.0f);
        break;
    default:
        break;
    }
}
