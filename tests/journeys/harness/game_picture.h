// What the game's screen shows at a journey's key moment, looked at: the
// picture is saved as <journey>-<moment>.png and checked against what the
// moment must show. A key moment's picture that is one flat colour, a HUD
// whose panels are missing or whose numbers are not the player's, a 3D
// scene that is not drawn, a map not in its own textures, a weapon in hand
// not drawn, or a tally whose rows are cut off or are not the map's
// statistics all fail, naming the moment and what is wrong. The checks draw
// the same frame again with a part left out or changed (the scene, the HUD,
// the tally's rows, the weapon, the map's textures) and look at what that
// part added, where the game puts it; the numbers and words are read from
// the 2D draws of the frame saved, recorded on their way to the renderer.
#pragma once

#include "tests/journeys/harness/journey.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 2D draw as the test renderer records it (tests/support/fake_renderer.h).
struct RecordedDraw;

// What a moment's picture must show besides more than one flat colour.
enum GamePictureCheck : uint32_t {
    // The 3D scene: the picture differs from the frame drawn without it.
    GAMEPICTURE_SCENE = 1u << 0,
    // The HUD's panels (lives, score, health, armor, ammo), each where the
    // HUD's definition lays it out, and the numbers read beside each the
    // player's own.
    GAMEPICTURE_HUD = 1u << 1,
    // The tally's rows at its end: their text inside the page's panel, none
    // of what they add reaching the screen's left or right edge, and each
    // row's value, read on its label's line, the map's statistics (kills,
    // treasure, secrets, time, map score and the medal they give).
    GAMEPICTURE_TALLY = 1u << 2,
    // The picture of the screen as it stands, without the turns drawn with
    // the scene first (a loading screen, which they would move on).
    GAMEPICTURE_AS_IT_STANDS = 1u << 3,
    // The map's faces in the map's own textures: the picture changes where
    // their images are replaced by white, and does not where the missing-
    // texture checker's is.
    GAMEPICTURE_MAP_TEXTURES = 1u << 4,
    // The weapon in the player's hand: the picture differs from the frame
    // drawn without it.
    GAMEPICTURE_WEAPON = 1u << 5,
    // The game over's continue countdown: the picture of its number is the
    // one of the seconds the countdown has left.
    GAMEPICTURE_COUNTDOWN = 1u << 6,
};

// What the player's own play says the tally's SECRETS row must read, where
// the journey knows it: the secret zones the player walked into of those
// the mapper placed. Left at -1, the row (and the medal) are held against
// the map's counters.
struct GamePictureTally {
    int32_t secretsFound = -1, secretTotal = -1;
};

// Draws the 3D scene for a few turns (the frames the journey takes no
// picture of are drawn without it), saves the screen as the moment's
// picture and makes the checks asked for; their failures are the test's,
// named after the moment, and do not stop the journey. After a failed step
// the picture is only saved. The picture taken.
JourneyImage GAMEPICTURE_Look(CJourney& journey, const char* moment, uint32_t checks = 0,
                              const GamePictureTally& played = {});

// What a moment's picture shows in words and numbers, read from the 2D
// draws of the frame saved (as <journey>-<moment>.png, the 3D scene drawn as
// for GAMEPICTURE_Look): each of the HUD's readouts ("health", "armor",
// "ammo", "lives", "score") as the texts drawn where the HUD's definition
// puts it, read as one line (empty where nothing is drawn); and every text
// the frame shows, in the order drawn.
// A text of the frame and where it was drawn (on the virtual 4:3 screen or
// in the screen's pixels).
struct GamePictureText {
    std::string text;
    float x, y;
    bool virtualScreen;
};
struct GamePictureTexts {
    std::map<std::string, std::string> readouts;
    // The weapon in the player's hand as the frame draws it: the type of the
    // view model drawn (the names of all, with commas, should it draw more
    // than one); empty when it draws none.
    std::string weapon;
    std::vector<std::string> texts;
    std::vector<GamePictureText> placed;
    // True when one of the texts holds the text.
    bool Shows(const std::string& text) const;
    // The texts, quoted and separated by commas, for a failure's message.
    std::string All() const;
    // What reads on the line of the first text that reads label (letter
    // case aside, as a person reads it), right of it: the texts as one
    // line, a space between them; empty when no text reads label.
    std::string OnLineOf(const std::string& label) const;
};
GamePictureTexts GAMEPICTURE_Read(CJourney& journey, const char* moment);
// The same read from a frame's 2D draws recorded by the caller
// (TEST_Record2DDraws round the pass that draws the frame), without the
// HUD's readouts and the weapon.
GamePictureTexts GAMEPICTURE_ReadDraws(const std::vector<RecordedDraw>& draws);
// The tally's rows read from such a frame's draws, as GAMEPICTURE_TALLY
// reads them: each label's value the map's statistics; failures name the
// moment.
void GAMEPICTURE_CheckTallyText(const char* moment, const std::vector<RecordedDraw>& draws,
                                const GamePictureTally& played = {});
// The open menu's rows read from such a frame's draws: each row's label
// drawn, as its text or as the picture named after it; failures name the
// moment.
void GAMEPICTURE_CheckMenuText(const char* moment, const std::vector<RecordedDraw>& draws);

// The main menu settled on its row, its highlight steady and the fade from
// black over, at that tick of its round of animation (the glow pulses every
// 120 ticks, the light along the circuits every 480): two pictures taken at
// the same tick of the round show the same. GAMEPICTURE_ANY_PHASE takes the
// tick it settles at, and sets phase to it. Saved as <journey>-main-menu-
// <moment>.png; the picture, not one flat colour, with every row's label
// drawn (as its text or as the picture named after it).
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
