#include "tests/journeys/harness/game_journey.h"

#include "tests/support/game_start.h"
#include "tests/support/test_support.h"
#include "tests/support/virtual_pad.h"

#include "core/args.h"
#include "core/console.h"
#include "core/input.h"
#include "core/cvar.h"
#include "programs/quarn/main.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/sound.h"
#include "core/timer.h"
#include "game/frontend/story/title.h"
#include "gfx/device.h"
#include "gfx/texture.h"
#include "gfx/surface_pixels.h"
#include "platform/win32_input.h"
#include "services/services.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The loop's clock: it stands still unless the loop waits, and each turn
// sets it to the end of the ticks that turn is to run, so a pass runs
// exactly that many ticks (one where the game restarts its tick count) and
// never waits for real time.
class JourneyClock : public CTimer {
public:
    uint32_t GetTime() override { return m_now; }
    void Sleep(uint32_t milliseconds) override { m_now += milliseconds; }
    void RunTo(int32_t tick)
    {
        const uint32_t time = uint32_t(std::ceil(double(tick) * MAIN_TICK_MILLISECONDS));
        if (int32_t(time - m_now) > 0)
            m_now = time;
    }

private:
    std::atomic<uint32_t> m_now{0};
};

JourneyClock* g_clock;
MainLoopSteps g_gameSteps;
void (*g_tickObserver)();

// The mix's rate, and what was heard while listening.
int g_soundRate = TEST_GAME_SOUND_RATE;
bool g_listening;
JourneySound g_heard;
double g_heardSquares;

// Pulls the tick's share of the mix. The music stream is topped up after
// it as the sound thread would: the thread keeps real time, and a turn of
// many ticks may go by before it wakes.
void gamejourney_HearTick()
{
    // A tick's share, a whole number of frames at the rates a journey takes.
    std::vector<float> frames(size_t(g_soundRate / 60) * 2);
    if (!TEST_MixGameSound(frames.data(), g_soundRate / 60))
        return;
    SOUND_GetSound()->UpdateMusicStream();
    if (!g_listening)
        return;
    ++g_heard.ticks;
    for (float sample : frames) {
        g_heard.peak = std::max(g_heard.peak, std::fabs(sample));
        g_heardSquares += double(sample) * sample;
    }
    g_heard.samples.insert(g_heard.samples.end(), frames.begin(), frames.end());
}

// The game's tick, what it sounded like, then the journey's look at it.
void gamejourney_Tick()
{
    g_gameSteps.tick();
    gamejourney_HearTick();
    if (g_tickObserver)
        g_tickObserver();
}

int g_ticksPerPass = 1;

std::string g_startOutput;
bool g_stopped;

// A journey that ends without GAMEJOURNEY_Stop: the sound thread is ended
// and joined before the process's statics go, as the game's shutdown does.
void gamejourney_StopSoundAtExit()
{
    if (!g_stopped)
        SOUND_Destruct();
}

} // namespace

void CGameJourneyProgram::Pump()
{
    g_clock->RunTo(MAIN_GetTickBase() + g_ticksPerPass);
    MAIN_RunPass();
}

bool CGameJourneyProgram::Screen(JourneyImage& image)
{
    return GAMEJOURNEY_DrawFrame(image, true, true);
}

bool GAMEJOURNEY_DrawFrame(JourneyImage& image, bool scene, bool hud)
{
    CCVar* display = CVAR_FindCVar("hud_display");
    char before[CVAR_VALUE_SIZE] = "1";
    if (display) {
        display->GetValueString(before);
        if (!hud)
            display->SetValueString("0");
    }
    GAMEJOURNEY_DrawScene(scene);
    MAIN_Render();
    GAMEJOURNEY_DrawScene(false);
    if (display)
        display->SetValueString(before);
    GfxSurface* backBuffer = GFX_GetBackBuffer();
    return backBuffer && GFX_ReadSurfacePixels(backBuffer, image.pixels, &image.width, &image.height);
}

void GAMEJOURNEY_Start(const fs::path& userFolder, const std::vector<std::string>& arguments, int soundRate,
                       bool onDisplay)
{
    static bool once = false;
    ASSERT_FALSE(once) << "one game per process";
    once = true;
    // The files first, where the game takes them, then the switches.
    std::vector<std::string> words = arguments;
    const auto firstSwitch = std::find_if(words.begin(), words.end(), [](const std::string& argument) {
        return !argument.empty() && (argument[0] == '-' || argument[0] == '+');
    });
    words.insert(firstSwitch, {"+vid_renderscene", "0"});
    GameStart start;
    start.sound = true;
    start.soundRate = g_soundRate = soundRate;
    start.display = onDisplay;
    // A start that cannot go on (no OpenGL context for the renderer, a data
    // file missing) ends the game with its reason, and a process ended in the
    // middle of its start aborts on threads still running. Here the reason is
    // the test's, and the game's shutdown runs on what had started.
    GameStarted game;
    bool failed = false;
    std::string fatal;
    {
        FatalErrorCatcher catcher;
        try {
            game = TEST_StartGame(userFolder, words, start);
        } catch (const FatalErrorThrown& error) {
            failed = true;
            // The error box's text, on one line.
            for (const char* c = error.what(); *c; ++c)
                if (*c != '\n')
                    fatal += *c;
                else if (!fatal.empty() && fatal.back() != ' ')
                    fatal += ' ';
            // The start's output capture, cut short by the error.
            testing::internal::GetCapturedStdout();
        }
    }
    if (failed) {
        g_stopped = true;
        MAIN_Destruct();
        // The renderer's device is an OpenGL context of its own.
        if (fatal.find("GFX_CreateDevice") != std::string::npos)
            [&fatal] { TEST_SKIP_WITHOUT("OpenGL (the game could not start its renderer: " + fatal + ")"); }();
        else
            ADD_FAILURE() << "the game did not start: " << fatal;
        return;
    }
    g_startOutput = game.output;
    ASSERT_TRUE(game.windowClass);
    ASSERT_TRUE(game.services);
    // The sound engine runs: its effects, the music stream and the saved
    // game's sound section are those of a player's game.
    ASSERT_NE(SOUND_GetSound(), nullptr) << "no sound on an OpenAL loopback device: " << game.output;
    std::atexit(gamejourney_StopSoundAtExit);
    g_gameSteps = MAIN_GetLoopSteps();
    MainLoopSteps watched = g_gameSteps;
    watched.tick = gamejourney_Tick;
    MAIN_SetLoopSteps(watched);
    TEST_PaceFrames();
    g_clock = new JourneyClock;
    TIMER_SetTimer(g_clock);
    srand(1);
    RANDOM_Seed(1);
    MAIN_StartLoop();
}

const std::string& GAMEJOURNEY_StartOutput()
{
    return g_startOutput;
}

void GAMEJOURNEY_Stop()
{
    g_stopped = true;
    MAIN_Destruct();
}

void GAMEJOURNEY_KeyDown(int scancode)
{
    TEST_PushGameKey(SDL_Scancode(scancode), true);
}

void GAMEJOURNEY_KeyUp(int scancode)
{
    TEST_PushGameKey(SDL_Scancode(scancode), false);
}

void GAMEJOURNEY_PressKey(int scancode)
{
    TEST_PushGameKey(SDL_Scancode(scancode), true);
    TEST_PushGameKey(SDL_Scancode(scancode), false);
}

void GAMEJOURNEY_TypeText(const char* text)
{
    // An event holds 31 bytes of text: a longer text comes in several, as
    // the keyboard gives it, each ending on a whole character.
    const size_t room = sizeof(SDL_Event{}.text.text) - 1;
    for (size_t length = strlen(text); length > 0;) {
        size_t part = std::min(length, room);
        while (part < length && part > 0 && (static_cast<unsigned char>(text[part]) & 0xC0) == 0x80)
            --part;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        event.text.windowID = TEST_GameWindowId();
        memcpy(event.text.text, text, part);
        SDL_PushEvent(&event);
        text += part;
        length -= part;
    }
}

void GAMEJOURNEY_MouseButton(int button, bool down)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = TEST_GameWindowId();
    event.button.button = uint8_t(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

void GAMEJOURNEY_MoveMouse(int dx, int dy)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = TEST_GameWindowId();
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

void GAMEJOURNEY_TurnWheel(int clicks)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = TEST_GameWindowId();
    event.wheel.y = clicks;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

namespace {

SDL_Joystick* g_pad;

// The pad's buttons in the order of the game's pad codes, from
// INPUTCODE_PAD_FIRST; the two triggers after them are axes.
const SDL_GameControllerButton PAD_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,       SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,     SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,             SDL_CONTROLLER_BUTTON_Y,
};
const SDL_GameControllerAxis PAD_TRIGGERS[] = {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
constexpr int PAD_BUTTON_COUNT = int(sizeof(PAD_BUTTONS) / sizeof(PAD_BUTTONS[0]));
static_assert(INPUTCODE_PAD_FIRST + PAD_BUTTON_COUNT + 2 == INPUTCODE_PAD_LAST + 1, "a pad code for each");

// A trigger at rest reads its lowest value.
constexpr Sint16 TRIGGER_REST = -32768, TRIGGER_PULLED = 32767;

} // namespace

bool GAMEJOURNEY_PlugInPad()
{
    if (g_pad)
        return true;
    const int index = TEST_AttachVirtualPad("journey pad");
    if (index < 0)
        return false;
    g_pad = SDL_JoystickOpen(index);
    if (!g_pad)
        return false;
    for (const SDL_GameControllerAxis trigger : PAD_TRIGGERS)
        SDL_JoystickSetVirtualAxis(g_pad, trigger, TRIGGER_REST);
    return true;
}

void GAMEJOURNEY_TiltStick(bool right, double x, double y)
{
    if (!g_pad) {
        ADD_FAILURE() << "no pad is plugged in to tilt its stick";
        return;
    }
    const auto axis = [](double share) { return Sint16(std::lround(std::clamp(share, -1.0, 1.0) * 32767.0)); };
    // SDL's stick y points down.
    SDL_JoystickSetVirtualAxis(g_pad, right ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX, axis(x));
    SDL_JoystickSetVirtualAxis(g_pad, right ? SDL_CONTROLLER_AXIS_RIGHTY : SDL_CONTROLLER_AXIS_LEFTY, axis(-y));
}

void GAMEJOURNEY_Input(uint16_t code, bool down)
{
    if (code < INPUTCODE_MOUSE1) {
        for (int scancode = 0; code != 0 && scancode < SDL_NUM_SCANCODES; ++scancode)
            if (WIN32_KeyCodeFromScancode(scancode) == code) {
                TEST_PushGameKey(SDL_Scancode(scancode), down);
                return;
            }
        ADD_FAILURE() << "no key of the keyboard gives the code " << code;
    } else if (code < INPUTCODE_WHEELUP) {
        // The game's mouse buttons: left, right, middle, then SDL's 4 on.
        const int index = code - INPUTCODE_MOUSE1;
        GAMEJOURNEY_MouseButton(index == 0 ? SDL_BUTTON_LEFT : index == 1 ? SDL_BUTTON_RIGHT
                                : index == 2                ? SDL_BUTTON_MIDDLE
                                                            : index + 1,
                                down);
    } else if (code <= INPUTCODE_WHEELDOWN) {
        if (down)
            GAMEJOURNEY_TurnWheel(code == INPUTCODE_WHEELUP ? 1 : -1);
    } else if (code <= INPUTCODE_PAD_LAST) {
        if (!g_pad) {
            ADD_FAILURE() << "no pad is plugged in for " << INPUT_GetKeyName(code);
            return;
        }
        const int index = code - INPUTCODE_PAD_FIRST;
        if (index < PAD_BUTTON_COUNT)
            SDL_JoystickSetVirtualButton(g_pad, PAD_BUTTONS[index], down ? 1 : 0);
        else
            SDL_JoystickSetVirtualAxis(g_pad, PAD_TRIGGERS[index - PAD_BUTTON_COUNT],
                                       down ? TRIGGER_PULLED : TRIGGER_REST);
    } else {
        ADD_FAILURE() << "no input gives the code " << code;
    }
}

void GAMEJOURNEY_SetTickObserver(void (*observer)())
{
    g_tickObserver = observer;
}

void GAMEJOURNEY_SetTicksPerPass(int ticks)
{
    g_ticksPerPass = std::max(1, ticks);
}

int GAMEJOURNEY_Tick()
{
    return MAIN_GetTickBase();
}

bool GAMEJOURNEY_ConsoleSaid(const char* text)
{
    char line[CONSOLE_LINE_SIZE];
    for (int age = 0; age < std::min(64, CONSOLE_GetNumLogLines()); ++age)
        if (CONSOLE_GetLogLine(age, line) && strstr(line, text))
            return true;
    return false;
}

void GAMEJOURNEY_DrawScene(bool draw)
{
    if (CCVar* variable = CVAR_FindCVar("vid_renderscene"))
        variable->SetValueString(draw ? "1" : "0");
}

void GAMEJOURNEY_DrawFrames(bool draw)
{
    TEST_DrawFrames(draw);
}

void GAMEJOURNEY_StartListening()
{
    g_heard = JourneySound{};
    g_heard.rate = g_soundRate;
    g_heardSquares = 0;
    g_listening = true;
}

JourneySound GAMEJOURNEY_StopListening()
{
    g_listening = false;
    JourneySound heard = std::move(g_heard);
    g_heard = JourneySound{};
    if (!heard.samples.empty())
        heard.rms = float(std::sqrt(g_heardSquares / double(heard.samples.size())));
    return heard;
}

bool GAMEJOURNEY_WriteWave(const fs::path& path, const JourneySound& sound)
{
    std::string samples;
    for (float sample : sound.samples) {
        const auto value = uint16_t(int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)));
        samples += char(value & 0xFF);
        samples += char(value >> 8);
    }
    const std::string wave = TEST_MakeWave(2, uint32_t(sound.rate), 16, samples);
    std::ofstream file(path, std::ios::binary);
    file.write(wave.data(), std::streamsize(wave.size()));
    return bool(file);
}

void GAMEJOURNEY_ExpectHeard(const CJourney& journey, const char* what)
{
    const JourneySound heard = GAMEJOURNEY_StopListening();
    const fs::path wave = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-" + JOURNEY_FileName(what) + ".wav");
    EXPECT_TRUE(GAMEJOURNEY_WriteWave(wave, heard)) << wave;
    printf("Journey: %s heard over %d ticks, peak %.4f, root mean square %.4f (%s)\n", what, heard.ticks,
           double(heard.peak), double(heard.rms), wave.c_str());
    EXPECT_GT(heard.ticks, 0) << what << ": no tick was heard (the game's sound is on no loopback device)";
    char levels[160];
    snprintf(levels, sizeof(levels), "the loudest sample was %.4f and the root mean square %.4f (silence: below %.4f)",
             double(heard.peak), double(heard.rms), double(GAMEJOURNEY_SILENCE));
    EXPECT_GE(heard.rms, GAMEJOURNEY_SILENCE)
        << what << " is silent: over " << heard.ticks << " ticks of the game's mix " << levels;
}
