// The steps the game's journeys share, and what they read of the game.
#pragma once

#include "tests/journeys/harness/game_journey.h"
#include "tests/support/test_support.h"

#include "core/game.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <string>
#include <vector>

// Waits until the named menu is the top one, fully open, with no menu
// action counting down.
void WaitForMenu(CJourney& journey, const char* name);
// The selected row's label on the top menu.
std::string SelectedLabel();
// On the menu, once it is open, Down until the row of that label is
// selected, then Enter.
void Choose(CJourney& journey, const char* menu, const char* label);
// The console opened with the backquote, each line typed and entered, and
// the console closed again.
void TypeLinesAtConsole(CJourney& journey, const std::vector<std::string>& lines);
// The key held down for one turn, then let go.
void HoldKeyForATurn(CJourney& journey, int scancode);
// A player in the map who is neither dead nor out of health.
bool PlayerAlive();
// A player in the map who is dead or out of health.
bool PlayerDead();
// Waits until the map runs and the game script lets the player move.
void WaitForPlay(CJourney& journey, const char* map);
// From the tally of E1L1 in a new game: E1L2's storyboard, Space through
// it, and E1L2 runs.
void OnToE1L2(CJourney& journey);
// Clicks the left mouse button (fire) until the condition holds.
void ShootUntil(CJourney& journey, const char* step, const std::function<bool()>& condition, int maxPumps);
// One turn's move of the mouse toward the point (map units); true when the
// view is within a few degrees of it.
bool MoveMouseToward(double x, double y, double z);
// Aims at the map object with the mouse turn after turn, wherever it goes,
// and clicks (fire) while aimed, until it is dead.
void ShootDead(CJourney& journey, const char* step, const CMapObject* target, int maxPumps);
// Turns the player with the mouse until it faces the point (map units),
// level or looking up or down at it as asked.
void TurnToward(CJourney& journey, const char* step, double x, double y, double z);
// Holds a key until the condition holds (at most maxPumps turns).
void HoldKeyUntil(CJourney& journey, const char* step, int scancode, const std::function<bool()>& condition,
                  int maxPumps);

// The bullets the player carries, in the clip and out of it; -1 for none.
int32_t Bullets(const CPlayer& player);
// Turns toward the spot on the floor and walks until within 12 units of it.
void WalkTo(CJourney& journey, const char* step, double x, double z, int maxPumps);
// The objects of that type.
std::vector<CObject*> ObjectsOfType(const char* type);
// The living monster nearest the player (of that type, but the one spared),
// or null.
CMapObject* NearestMonster(const char* type = "MapObject", const CMapObject* spared = nullptr);

// A secret zone as the mapper placed it in the map's source
// (data/maps-src/<map>.txt): the boxes of the rooms and boxes it names.
struct SourceBox {
    double min[3], max[3];
};
using SecretZone = std::vector<SourceBox>;
// The map source's secret zones ("type secret" or "type bigsecret"), in the
// order they are written; a source that does not read is the test's
// failure.
std::vector<SecretZone> SecretZonesOf(const char* map);
// The player's middle stands inside one of the zone's boxes.
bool PlayerInside(const SecretZone& zone);
bool MapIs(const char* name);
