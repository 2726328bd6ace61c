#include "tests/support/game_start.h"

#include "core/args.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "programs/quarn/main.h"
#include "game/frontend/story/title.h"
#include "game/world/map.h"
#include "platform/main_window.h"
#include "services/services.h"
#include "sound/loopback.h"
#include "sound/win32_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

GameStarted TEST_StartGame(const std::string &userFolder,
                           const std::vector<std::string> &arguments,
                           const GameStart &start) {
  setenv("APPDATA", userFolder.c_str(), 1);
  if (start.display)
    setenv("SDL_VIDEODRIVER", "x11", 1);
  else
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The arguments stay for the life of the process, as a program's do.
  static std::vector<std::string> words;
  // Files (the arguments before the first switch) come first, where the
  // game takes them; the switches of the tests after them.
  const auto firstSwitch = std::find_if(
      arguments.begin(), arguments.end(), [](const std::string &argument) {
        return !argument.empty() && (argument[0] == '-' || argument[0] == '+');
      });
  words = {(std::filesystem::path(QUARN_BUILD_DIR) / "Quarn").string()};
  words.insert(words.end(), arguments.begin(), firstSwitch);
  if (start.sound) {
    // The only back end OpenAL probes: the machine's own devices and
    // servers are never opened.
    setenv("ALSOFT_DRIVERS", "null", 1);
    CWin32Sound::UseLoopbackDevice(start.soundRate);
  } else
    words.push_back("-nosound");
  words.insert(words.end(), {"+vid_fullscreen", "0"});
  words.insert(words.end(), firstSwitch, arguments.end());
  static std::vector<const char *> argv;
  argv.clear();
  for (const std::string &word : words)
    argv.push_back(word.c_str());

  GameStarted started;
  testing::internal::CaptureStdout();
  ARGS_Construct(int(argv.size()), argv.data());
  if (start.beforeWindow)
    start.beforeWindow();
  started.windowClass = WIN32_RegisterWindowClass();
  started.services = started.windowClass && SERVICES_Init();
  if (started.services) {
    WIN32_CreateMainWindow(false);
    MAIN_Construct();
    started.titleStarted = start.title && TITLE_CheckCommandLine();
    if (started.titleStarted)
      TITLE_StartIntro();
  }
  started.output = testing::internal::GetCapturedStdout();
  return started;
}

namespace {

MainLoopSteps pace_steps;
int pace_ticksSinceFrame;
bool pace_drawing = true;

void pace_Tick()
{
  pace_steps.tick();
  ++pace_ticksSinceFrame;
}

// A pass whose frame is due keeps the rate whether frames are on or not.
void pace_Render()
{
  if (pace_ticksSinceFrame < TEST_TICKS_PER_FRAME && MAP_GetMapState() != MAPSTATE_LOADED &&
      !RENDERER_HasPendingScreenShots())
    return;
  pace_ticksSinceFrame = 0;
  if (pace_drawing)
    pace_steps.render();
}

} // namespace

void TEST_PaceFrames()
{
  pace_steps = MAIN_GetLoopSteps();
  MainLoopSteps paced = pace_steps;
  paced.tick = pace_Tick;
  paced.render = pace_Render;
  MAIN_SetLoopSteps(paced);
}

void TEST_DrawNextFrame() { pace_ticksSinceFrame = TEST_TICKS_PER_FRAME; }

void TEST_DrawFrames(bool draw) { pace_drawing = draw; }

Uint32 TEST_GameWindowId()
{
    return WIN32_GetWindowHandle() ? SDL_GetWindowID(WIN32_GetWindowHandle()) : 0;
}

bool TEST_PushGameKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.windowID = TEST_GameWindowId();
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return SDL_PushEvent(&event) == 1;
}

bool TEST_MixGameSound(float* frames, int count)
{
    auto* sound = dynamic_cast<CWin32Sound*>(SOUND_GetSound());
    std::fill(frames, frames + 2 * count, 0.0f);
    if (!sound)
        return false;
    // A device that is no loopback device refuses and mixes nothing.
    alcGetError(sound->GetDevice());
    LOOPBACK_Render(sound->GetDevice(), frames, count);
    return alcGetError(sound->GetDevice()) == ALC_NO_ERROR;
}
