// What the game's screen shows at a journey's key moment, looked at: the
// picture is saved as <journey>-<moment>.png and checked against what the
// moment must show. A key moment's picture that is one flat colour, a HUD
// whose panels are missing, a 3D scene that is not drawn or a tally whose
// rows are cut off all fail, naming the moment and what is wrong. The checks
// draw the same frame again with a part left out (the scene, the HUD, the
// tally's rows) and look at what that part added, where the game puts it.
#pragma once

#include "tests/journeys/harness/journey.h"

#include <cstdint>
#include <string>

// What a moment's picture must show besides more than one flat colour.
enum GamePictureCheck : uint32_t {
    // The 3D scene: the picture differs from the frame drawn without it.
    GAMEPICTURE_SCENE = 1u << 0,
    // The HUD's panels (lives, score, health, armor, ammo), each where the
    // HUD's definition lays it out.
    GAMEPICTURE_HUD = 1u << 1,
    // The tally's rows at its end: their text inside the page's panel, none
    // of what they add reaching the screen's left or right edge.
    GAMEPICTURE_TALLY = 1u << 2,
    // The picture of the screen as it stands, without the turns drawn with
    // the scene first (a loading screen, which they would move on).
    GAMEPICTURE_AS_IT_STANDS = 1u << 3,
};

// Draws the 3D scene for a few turns (the frames the journey takes no
// picture of are drawn without it), saves the screen as the moment's
// picture and makes the checks asked for; their failures are the test's,
// named after the moment, and do not stop the journey. After a failed step
// the picture is only saved. The picture taken.
JourneyImage GAMEPICTURE_Look(CJourney& journey, const char* moment, uint32_t checks = 0);

// The main menu settled on its row, its highlight steady and the fade from
// black over, at that tick of its round of animation (the glow pulses every
// 120 ticks, the light along the circuits every 480): two pictures taken at
// the same tick of the round show the same. GAMEPICTURE_ANY_PHASE takes the
// tick it settles at, and sets phase to it. Saved as <journey>-main-menu-
// <moment>.png; the picture, not one flat colour.
constexpr uint32_t GAMEPICTURE_MENU_ROUND = 480;
constexpr uint32_t GAMEPICTURE_ANY_PHASE = UINT32_MAX;
JourneyImage GAMEPICTURE_SettledMainMenu(CJourney& journey, const char* moment, uint32_t& phase);
// The main menu's picture against the one taken at start-up: they may
// differ in a faint share of pixels only; otherwise a failure naming the
// moment, and the pixels that differ, white, in <journey>-difference-
// <moment>.png.
void GAMEPICTURE_ExpectSameMenu(CJourney& journey, const JourneyImage& startUp, const JourneyImage& now,
                                const char* moment);

// The share of pixels whose colour differs by more than a faint shade in
// any channel (1 when the sizes differ); the differing pixels are white in
// the difference picture.
double GAMEPICTURE_DifferentShare(const JourneyImage& a, const JourneyImage& b, JourneyImage& difference);
// The share of the picture's pixels that differ from its most common
// colour, which is returned in colour.
double GAMEPICTURE_UnlikeMostCommon(const JourneyImage& image, uint32_t& colour);
