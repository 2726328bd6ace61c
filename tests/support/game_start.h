// The game started in the test's own process the way its program starts it:
// the window class, the services, the main window, the modules and the
// title sequence, with the user folder in a folder of the test's and the
// offscreen video driver. The caller then runs the main loop's passes.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

// The loopback device's rate (sample frames a second): 400 frames a tick,
// enough to tell sound from silence at half the mixing work of a speaker's
// rate.
constexpr int TEST_GAME_SOUND_RATE = 24000;

struct GameStart {
  // The title sequence starts as at the program's start (unless the
  // command line asks for something else).
  bool title = true;
  // Runs after the command line is read, before the window is made: the
  // settings a player saved before this start.
  std::function<void()> beforeWindow;
  // The game's sound engine runs on a loopback output device: it mixes
  // every sound and the music as to a speaker, needs no sound card or sound
  // server, and moves on only as far as the test pulls its mix
  // (TEST_MixGameSound). Without it the game starts with "-nosound".
  bool sound = false;
  // The loopback device's rate: a speaker's (44100) where what is listened
  // for lies in the treble that TEST_GAME_SOUND_RATE cannot carry.
  int soundRate = TEST_GAME_SOUND_RATE;
  // The game's windows go to the test's X server (DISPLAY), as a player's
  // do, in place of SDL's offscreen driver.
  bool display = false;
};

struct GameStarted {
  bool windowClass = false;  // the window class was registered
  bool services = false;     // the platform services came up
  bool titleStarted = false; // the title sequence began
  std::string output;        // what the start-up printed
};

// The arguments as a player types them after the program's name, with
// "-nosound +vid_fullscreen 0" after the files among them (the game takes
// files only before the first "-" or "+" argument; "-nosound" only without
// start.sound).
GameStarted TEST_StartGame(const std::string &userFolder,
                           const std::vector<std::string> &arguments = {},
                           const GameStart &start = {});

// From now on the main loop draws a frame once TEST_TICKS_PER_FRAME of the
// game's ticks have run, as a machine drawing in software manages (10 frames
// a second of the game's time), and at once where the game waits for one: a
// loaded map starts on its first frame, and a screenshot asked for is
// written at the end of the frame after the command. The ticks, and the
// input they read, are the same at any frame rate; drawing in software is
// most of a test's time.
constexpr int TEST_TICKS_PER_FRAME = 6;
void TEST_PaceFrames();
// The next pass draws its frame, whatever ticks it runs.
void TEST_DrawNextFrame();
// Frames at that rate (true, as at the start) or none at all: a test that
// waits out a long stretch whose frames nothing looks at runs its ticks
// without them. A map being loaded waits for its first frame: frames must
// be on again before one is.
void TEST_DrawFrames(bool draw);

// Mixes the game's next sample frames (interleaved stereo floats, 2 * count
// of them) into frames; false, with silence in frames, when the game has no
// sound on a loopback device.
bool TEST_MixGameSound(float *frames, int count);

// The game's window as SDL's events name it; 0 without one.
Uint32 TEST_GameWindowId();

// A key going down or up on the game's window, as the window system delivers
// it: the key's symbol from the keyboard's layout. False when the event
// queue refused it.
bool TEST_PushGameKey(SDL_Scancode scancode, bool down);
