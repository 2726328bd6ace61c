// The game as a journey's program: the real start-up in this process (an
// offscreen window of the screen's size, sound on an OpenAL loopback
// device, a fresh user folder), then the real main loop
// one pass per turn on a clock of its own that never waits for real time:
// each turn runs a set number of ticks. After each tick the harness pulls
// that tick's share of the sound's mix (a 60th of a second), so sounds and
// music play on the game's clock too: as long in ticks on any machine.
// Frames are drawn as a machine drawing in software manages
// (TEST_PaceFrames).
// Input goes in as SDL events through the game's own input layer, as a
// keyboard gives them; the screen is the back buffer of a frame drawn anew.
// One game per process: the modules keep their state for the program's
// life.
#pragma once

#include "tests/journeys/harness/journey.h"
#include "tests/support/game_start.h"

#include <filesystem>
#include <string>
#include <vector>

class CGameJourneyProgram : public CJourneyProgram {
public:
    void Pump() override;
    // The frame drawn anew, 3D scene included, without a tick.
    bool Screen(JourneyImage& image) override;
};

// Starts the game with the user folder at userFolder (APPDATA) and the
// arguments after the program's path, files first (the title sequence comes
// first unless they hold "+map"), then its main loop's first steps. The progress lines
// of the start are kept (GAMEJOURNEY_StartOutput). The game's random
// generators start from 1. A start the game cannot finish is the test's
// failure with the game's reason, or its skip when what is missing is
// OpenGL (a failure under CI); the caller then stops:
//   if (HasFatalFailure() || IsSkipped()) return;
// The mix is heard at soundRate (TEST_GAME_SOUND_RATE, or a speaker's
// 44100 or 48000 where the treble matters). On the display, the game's
// windows go to the test's X server in place of the offscreen screen.
void GAMEJOURNEY_Start(const std::filesystem::path& userFolder, const std::vector<std::string>& arguments = {},
                       int soundRate = TEST_GAME_SOUND_RATE, bool onDisplay = false);
// The standard output of the start-up.
const std::string& GAMEJOURNEY_StartOutput();
// The game's shutdown (it writes the configuration file).
void GAMEJOURNEY_Stop();

// Keys by SDL scancode (SDL_SCANCODE_RETURN, ...): a press is the key going
// down and up again, with the character it types.
void GAMEJOURNEY_PressKey(int scancode);
void GAMEJOURNEY_KeyDown(int scancode);
void GAMEJOURNEY_KeyUp(int scancode);
// Text typed as the keyboard's text input gives it, in as many events as
// its length needs.
void GAMEJOURNEY_TypeText(const char* text);

// The mouse: a button (SDL_BUTTON_LEFT, ...) going down or up, and a move
// by that many pixels.
void GAMEJOURNEY_MouseButton(int button, bool down);
void GAMEJOURNEY_MoveMouse(int dx, int dy);
// The mouse wheel turned by that many clicks, away from the player (up)
// for positive ones.
void GAMEJOURNEY_TurnWheel(int clicks);
// A game pad plugged in (one of SDL's virtual pads), which the game finds
// as it finds any; false when SDL cannot make one. Its buttons and
// triggers rest until GAMEJOURNEY_Input moves them.
bool GAMEJOURNEY_PlugInPad();
// A stick of the plugged-in pad (the left or the right) tilted by that
// share of full deflection to the right (x) and away from the player, up
// (y), each from -1 to 1; 0, 0 lets it go. The game reads it at its next
// update.
void GAMEJOURNEY_TiltStick(bool right, double x, double y);
// The input that the game's key names name (INPUT_GetKeyName: "w",
// "mouse1", "mousewheelup", "gamepad_b", ...) going down or up, as its
// device gives it: a key, a mouse button, a click of the wheel (when it
// goes down) or a button or trigger of the plugged-in pad (read by the
// game at its next update, so held for a turn at least).
void GAMEJOURNEY_Input(uint16_t code, bool down);

// The ticks each turn runs (1 at the start): above TEST_TICKS_PER_FRAME,
// more ticks a turn draw fewer frames, and the frames are most of a
// journey's time. A turn runs one tick where the game restarts its tick
// count (the title, screen changes).
void GAMEJOURNEY_SetTicksPerPass(int ticks);
// Called after every tick of the game step (null: none). A callback, since
// the harness runs several ticks a turn and only the journey knows what it
// reads of each (the replay journey keeps the player and the map objects).
void GAMEJOURNEY_SetTickObserver(void (*observer)());
// The number of the last tick run.
int GAMEJOURNEY_Tick();
// True when one of the console's last lines (at most 64) holds the text.
bool GAMEJOURNEY_ConsoleSaid(const char* text);
// Draws the 3D scene in the frames from now on (journeys start without it:
// drawing every frame in software takes most of a journey's time).
void GAMEJOURNEY_DrawScene(bool draw);
// The frame as it stands drawn anew (no tick runs) into the image, with or
// without the 3D scene and the HUD; false when the back buffer cannot be
// read.
bool GAMEJOURNEY_DrawFrame(JourneyImage& image, bool scene, bool hud);

// What the player heard over a stretch of the journey: the game's mix,
// interleaved stereo at its rate, full scale 1.
struct JourneySound {
    int rate = TEST_GAME_SOUND_RATE;
    int ticks = 0;
    float peak = 0; // the loudest sample's magnitude
    float rms = 0;  // the root mean square of all the samples
    std::vector<float> samples;
};
// Listens from now on, forgetting what was heard before.
void GAMEJOURNEY_StartListening();
// Stops listening: what was heard since GAMEJOURNEY_StartListening.
JourneySound GAMEJOURNEY_StopListening();
// Below this root mean square (60 dB under full scale) the mix is silence
// to a player.
constexpr float GAMEJOURNEY_SILENCE = 0.001f;
// Stops listening and checks that what was heard is no silence, naming
// what should have been heard; the sound is kept as
// <journey>-<what>.wav beside the journey's pictures, to listen to.
void GAMEJOURNEY_ExpectHeard(const CJourney& journey, const char* what);
// Writes the sound as a 16-bit stereo wave file, to listen to; false when
// it cannot.
bool GAMEJOURNEY_WriteWave(const std::filesystem::path& path, const JourneySound& sound);
// Draws frames (true, as at the start) or none: a journey that waits out a
// long stretch whose frames nothing looks at (the title's two idle minutes)
// runs its ticks without them (TEST_DrawFrames).
void GAMEJOURNEY_DrawFrames(bool draw);
