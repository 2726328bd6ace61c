/*
 * Shared steps for game journeys, built on CJourney's Step, WaitUntil and Pump: they drive menus,
 * the console, keys and the mouse, and read the player, map objects and the map's source text to
 * decide when a step is done. Aiming works in the game's 32-bit angle units, with 2^32 to a full
 * turn, converting each turn's angular error into a mouse move. Waits depend on the journey
 * pumping one game turn per check, so each condition is evaluated and its inputs applied between
 * turns. SecretZonesOf parses the map source independently of the game, so secret zones can be
 * checked against where the player actually stands.
 */
#include "tests/journeys/harness/game_steps.h"

#include "core/angle.h"
#include "core/console.h"
#include "game/frontend/menus/menu_items.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/weapon_object.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <strings.h>

void WaitForMenu(CJourney& journey, const char* name)
{
    // The step name built here becomes the journey's log line and the label of any failure, so the
    // menu is named in it.
    const std::string step = std::string("the ") + name + " is open";
    journey.WaitUntil(step.c_str(), [name] {
        const CMenu* top = MENU_GetTopMenu();
        // The pending-action check keeps the wait going while a menu action is still counting
        // down, even though the menu already reads as open.
        return top && strcmp(top->GetName(), name) == 0 && top->GetState() == MENUSTATE_OPEN &&
               MENU_GetPendingAction() == MENUACTION_NONE;
    }, 1200);
}

std::string SelectedLabel()
{
    const CMenu* top = MENU_GetTopMenu();
    const CMenuItem* row = top ? top->GetItem(top->GetSelectedIndex()) : nullptr;
    // A row with a null label yields an empty string rather than constructing a std::string from
    // null.
    return row && row->GetLabel() ? row->GetLabel() : "";
}

void Choose(CJourney& journey, const char* menu, const char* label)
{
    WaitForMenu(journey, menu);
    const std::string step = std::string("choose ") + label + " on the " + menu;
    journey.Step(step.c_str(), [&] {
        // Reading the row count inside the step means it comes from the menu that is on top when
        // the step runs.
        const uint32_t rows = MENU_GetTopMenu() ? MENU_GetTopMenu()->GetItemCount() : 0;
        // At most rows + 1 presses, so a label the menu does not have ends in the assertion below
        // instead of an endless loop; four pumps per press give the selection time to move before
        // it is read again.
        for (uint32_t i = 0; i <= rows && SelectedLabel() != label; ++i) {
            GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN);
            journey.Pump(4);
        }
        ASSERT_EQ(SelectedLabel(), label) << "the " << menu << " has no row " << label;
        GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
    });
}

void TypeLinesAtConsole(CJourney& journey, const std::vector<std::string>& lines)
{
    // The backquote both opens and closes the console, so the same keystroke is sent at the end.
    journey.Step("open the console", [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    for (const std::string& line : lines)
        journey.Step(("type \"" + line + "\"").c_str(), [&] {
            GAMEJOURNEY_TypeText(line.c_str());
            GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
            // Two turns after Enter let the console run the line before the next one is typed.
            journey.Pump(2);
        });
    journey.Step("close the console", [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
}

bool MapIs(const char* name)
{
    const char* current = MAP_GetMapName();
    // Only the asked name's length is compared, case-insensitively, so it is a prefix match:
    // "E1L2" matches a current map named "e1l2" and also one named "E1L2b".
    return current && strncasecmp(current, name, strlen(name)) == 0;
}

void HoldKeyForATurn(CJourney& journey, int scancode)
{
    GAMEJOURNEY_KeyDown(scancode);
    // One pump between down and up, so the game sees the key held for exactly one turn.
    journey.Pump();
    GAMEJOURNEY_KeyUp(scancode);
}

bool PlayerAlive()
{
    const CPlayer* player = PLAYER_GetPlayer();
    // PlayerAlive and PlayerDead are not exact opposites: with no player, both are false.
    return player && player->health > 0 && !(player->mapFlags & PLAYER_DEAD);
}

bool PlayerDead()
{
    const CPlayer* player = PLAYER_GetPlayer();
    return player && (player->health <= 0 || (player->mapFlags & PLAYER_DEAD));
}

void WaitForPlay(CJourney& journey, const char* map)
{
    journey.WaitUntil((std::string(map) + " runs").c_str(),
                      [map] { return MAP_GetMapState() == MAPSTATE_RUNNING && MapIs(map); }, 20000);
    journey.WaitUntil((std::string("the player is free in ") + map).c_str(), [] {
        return GAMESCRIPT_GetFreezeAction() == 0 && PLAYER_GetPlayer() && !GAME_IsPaused();
    }, 1200);
}

void OnToE1L2(CJourney& journey)
{
    journey.WaitUntil("E1L2's storyboard shows", [] { return STORYBOARD_GetPlayback().state != 0; }, 1200);
    journey.WaitUntil("Space through the storyboard", [] {
        if (STORYBOARD_GetPlayback().state == 0)
            return true;
        // Space is pressed once per turn while the storyboard is playing, until its state reads 0.
        GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE);
        return false;
    }, 600);
    WaitForPlay(journey, "E1L2");
}

int32_t Bullets(const CPlayer& player)
{
    // Only the first inventory item that is ammo of type "BulletAmmo" is counted, adding its loose
    // amount and its clip.
    for (const CObject* item : player.inventory)
        if (const auto* ammo = dynamic_cast<const CAmmoObject*>(item))
            if (item->type && strcmp(item->type->name, "BulletAmmo") == 0)
                return ammo->amount + ammo->clipAmount;
    return -1;
}

void ShootUntil(CJourney& journey, const char* step, const std::function<bool()>& condition, int maxPumps)
{
    int pumps = 0;
    journey.WaitUntil(step, [&] {
        if (condition())
            return true;
        // A click every other turn: the pistol fires once a click.
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, pumps % 2 == 0);
        ++pumps;
        return false;
    }, maxPumps);
    // Releasing and pumping once more makes sure the button is up before the next step, whichever
    // turn the condition held on.
    GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
    journey.Pump();
    if (const CPlayer* player = PLAYER_GetPlayer())
        printf("Journey: the player at (%d, %d, %d) facing %08x %08x with %s, %d bullets\n", player->position.x >> 16,
               player->position.y >> 16, player->position.z >> 16, player->angles[0], player->angles[1],
               player->currentWeapon && player->currentWeapon->type ? player->currentWeapon->type->name : "nothing",
               Bullets(*player));
}

// The turn from the player's view to the point: yaw and pitch, as signed
// angles.
static void steps_TurnNeeded(const CPlayer& player, double x, double y, double z, int32_t& yaw, int32_t& pitch)
{
    // Positions are in 16.16 fixed point.
    const double dx = x * 65536.0 - player.position.x, dz = z * 65536.0 - player.position.z;
    // Height is measured from the player's eyes, so looking at a point at eye height gives zero
    // pitch.
    const double dy = y * 65536.0 - (double(player.position.y) + player.GetEyeHeight());
    // Subtracting the current view angles gives the remaining turn; converting to int32_t wraps it
    // into a signed range, so a turn near a full circle reads as a small turn the other way.
    yaw = int32_t(ANGLE_ArcTan(float(dx), float(dz)) - player.angles[0]);
    pitch = int32_t(ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz))) - player.angles[1]);
}

// The mouse's move toward the turn: a pixel turns the view by about a
// third of a degree (right and up for positive turns; the mouse's y points
// down), at most 64 pixels a turn.
static int steps_Pixels(int32_t angle)
{
    // 2^22 is 1/1024 of a full turn in the 2^32 angle scale: an angle of 1 << 24 (about 1.4
    // degrees) gives 4 pixels, and anything under one step is rounded up to one pixel in the right
    // direction so the view never stalls.
    const int pixels = int(angle / (1 << 22));
    return std::clamp(pixels == 0 ? (angle > 0 ? 1 : -1) : pixels, -64, 64);
}

// Within about half a degree.
static bool steps_Close(int32_t angle)
{
    // 1 << 23 is 2^32 / 512, about 0.7 degrees.
    return std::abs(angle) < (1 << 23);
}

void TurnToward(CJourney& journey, const char* step, double x, double y, double z)
{
    journey.Step(step, [&] {
        CPlayer* player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        int32_t yaw = 0, pitch = 0;
        // Each loop iteration re-reads the player after a pump, so the turn is corrected from
        // where the view actually ended up; after 200 turns the step fails.
        for (int turn = 0; turn < 200; ++turn) {
            steps_TurnNeeded(*player, x, y, z, yaw, pitch);
            if (steps_Close(yaw) && steps_Close(pitch))
                return;
            // Pitch is negated because positive pitch means up while the mouse's y grows downward;
            // an axis already close gets no movement, so it is not nudged past its target.
            GAMEJOURNEY_MoveMouse(steps_Close(yaw) ? 0 : steps_Pixels(yaw), steps_Close(pitch) ? 0 : -steps_Pixels(pitch));
            journey.Pump();
        }
        // 11930465 is 2^32 / 360, the angle units in one degree, so the report is in whole
        // degrees.
        ADD_FAILURE() << "still " << yaw / 11930465 << " degrees across and " << pitch / 11930465
                      << " degrees up or down from it";
    });
}

bool MoveMouseToward(double x, double y, double z)
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return false;
    int32_t yaw = 0, pitch = 0;
    steps_TurnNeeded(*player, x, y, z, yaw, pitch);
    GAMEJOURNEY_MoveMouse(steps_Close(yaw) ? 0 : steps_Pixels(yaw), steps_Close(pitch) ? 0 : -steps_Pixels(pitch));
    // The aimed test is looser than steps_Close: 1 << 25 is about 2.8 degrees on each axis.
    return std::abs(yaw) < (1 << 25) && std::abs(pitch) < (1 << 25);
}

void ShootDead(CJourney& journey, const char* step, const CMapObject* target, int maxPumps)
{
    bool down = false;
    journey.WaitUntil(step, [&] {
        // A null target counts as done, as does a missing player, so a vanished player ends the
        // wait instead of running out its turns.
        if (!PLAYER_GetPlayer() || !target || target->health <= 0)
            return true;
        // A click every other turn once aimed.
        const bool aimed = MoveMouseToward(target->position.x / 65536.0,
                                           (target->position.y + target->GetHeight() / 2.0) / 65536.0,
                                           target->position.z / 65536.0);
        // While aimed, the button toggles each turn, pressing and then releasing; losing aim
        // releases it at once.
        down = aimed && !down;
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, down);
        return false;
    }, maxPumps);
    GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
    journey.Pump();
}

void HoldKeyUntil(CJourney& journey, const char* step, int scancode, const std::function<bool()>& condition,
                  int maxPumps)
{
    GAMEJOURNEY_KeyDown(scancode);
    // WaitUntil returns -1 when the condition never held, and only then is the player's stopping
    // place printed.
    if (journey.WaitUntil(step, condition, maxPumps) < 0)
        if (const CPlayer* player = PLAYER_GetPlayer())
            printf("Journey: the player stopped at (%d, %d, %d)\n", player->position.x >> 16, player->position.y >> 16,
                   player->position.z >> 16);
    // The key is released whether or not the condition held, and one pump lets the game see the
    // release.
    GAMEJOURNEY_KeyUp(scancode);
    journey.Pump();
}

void WalkTo(CJourney& journey, const char* step, double x, double z, int maxPumps)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player) {
        // A walk without a player to walk is a step that failed, not one
        // that had nothing to do.
        journey.Step(step, [] { ADD_FAILURE() << "there is no player to walk"; });
        return;
    }
    const auto distance = [&] {
        // The distance is horizontal only, in map units, because positions are divided by 65536
        // from fixed point.
        const double dx = x - player->position.x / 65536.0, dz = z - player->position.z / 65536.0;
        return std::sqrt(dx * dx + dz * dz);
    };
    // Steered on the way, eyes level.
    HoldKeyUntil(journey, step, SDL_SCANCODE_W, [&] {
        // The walk ends within 16 units of the spot.
        if (distance() < 16.0)
            return true;
        int32_t yaw = 0, pitch = 0;
        // Aiming at a point at the player's own eye height keeps pitch near zero, so the view
        // stays level while yaw is steered each turn.
        steps_TurnNeeded(*player, x, (player->position.y + player->GetEyeHeight()) / 65536.0, z, yaw, pitch);
        GAMEJOURNEY_MoveMouse(steps_Close(yaw) ? 0 : steps_Pixels(yaw), steps_Close(pitch) ? 0 : -steps_Pixels(pitch));
        return false;
    }, maxPumps);
}

std::vector<CObject*> ObjectsOfType(const char* type)
{
    std::vector<CObject*> objects;
    CObjectIterator it(type);
    // The iterator is drained into a vector before returning, so callers get a fixed list to loop
    // over.
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

// The living monster nearest the player (of that type, but the one spared),
// or null.
CMapObject* NearestMonster(const char* type, const CMapObject* spared)
{
    const CPlayer* player = PLAYER_GetPlayer();
    CMapObject* nearest = nullptr;
    // Positions are shifted to whole units before squaring; best starts at INT64_MAX so the first
    // living monster always wins.
    int64_t best = INT64_MAX;
    for (CObject* object : ObjectsOfType(type)) {
        CMapObject* monster = MAPOBJECT_GetMapObject(object);
        // Objects without a map object, the spared one, non-monsters and dead monsters are all
        // skipped; with no player, the result is null.
        if (!player || !monster || monster == spared || !(monster->GetFlags() & MAPOBJECT_MONSTER) ||
            monster->health <= 0)
            continue;
        const int64_t dx = (monster->position.x - player->position.x) >> 16;
        const int64_t dz = (monster->position.z - player->position.z) >> 16;
        if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            nearest = monster;
        }
    }
    return nearest;
}

// The words of a map source: "//" comments left out, braces words of their
// own, quoted texts kept whole.
static std::vector<std::string> steps_SourceWords(const std::string& text)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A comment jumps to its newline, which the whitespace branch consumes next; a comment on
        // the last line ends the scan.
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '{' || c == '}') {
            words.emplace_back(1, c);
            ++i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            // A quoted text keeps its quotes; an unclosed quote takes the rest of the text as one
            // word.
            words.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end + 1 - i));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            size_t end = i;
            // A plain word stops at whitespace or a brace, so "room{" splits into "room" and "{".
            while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])) && text[end] != '{' &&
                   text[end] != '}')
                ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

std::vector<SecretZone> SecretZonesOf(const char* map)
{
    const std::filesystem::path source = TEST_SourceFolder() / "data" / "maps-src" / (std::string(map) + ".txt");
    const std::vector<std::string> words = steps_SourceWords(TEST_ReadFile(source));
    EXPECT_FALSE(words.empty()) << source << " does not read";
    // Each block: its kind, its name and its words between the braces.
    std::map<std::string, SourceBox> boxes;
    std::vector<std::vector<std::string>> secretFaces;
    // A block is recognized only as kind, name and then "{"; its words run to the next "}", so a
    // nested brace would end it early.
    for (size_t i = 0; i + 2 < words.size(); ++i) {
        const std::string& kind = words[i];
        if ((kind != "room" && kind != "box" && kind != "zone") || words[i + 2] != "{")
            continue;
        const std::string& name = words[i + 1];
        size_t end = i + 3;
        while (end < words.size() && words[end] != "}")
            ++end;
        const std::vector<std::string> block(words.begin() + long(i + 3), words.begin() + long(end));
        if (kind == "zone") {
            const auto type = std::find(block.begin(), block.end(), "type");
            const auto faces = std::find(block.begin(), block.end(), "faces");
            if (type != block.end() && type + 1 != block.end() && (type[1] == "secret" || type[1] == "bigsecret")) {
                std::vector<std::string> named;
                // The face names run from after "faces" up to "type", "tag" or the block's end; a
                // zone without "faces" names none.
                for (auto word = faces == block.end() ? block.end() : faces + 1;
                     word != block.end() && *word != "type" && *word != "tag"; ++word)
                    named.push_back(*word);
                secretFaces.push_back(named);
            }
        } else {
            SourceBox box{};
            // Each "min" or "max" must be followed by three numbers read with std::stod; a block
            // without them leaves that corner at zero, and a repeated name keeps the last block.
            for (size_t k = 0; k + 3 < block.size(); ++k)
                if (block[k] == "min" || block[k] == "max")
                    for (int axis = 0; axis < 3; ++axis)
                        (block[k] == "min" ? box.min : box.max)[axis] = std::stod(block[k + 1 + size_t(axis)]);
            boxes[name] = box;
        }
        // Setting i to the closing brace, then incrementing, resumes the scan just past the block.
        i = end;
    }
    std::vector<SecretZone> zones;
    // Names are resolved only after the whole source is read, so a zone may name a room written
    // after it.
    for (const std::vector<std::string>& named : secretFaces) {
        SecretZone zone;
        for (const std::string& name : named) {
            EXPECT_EQ(boxes.count(name), 1u) << source << ": a secret zone names " << name << ", which is no room or box";
            if (boxes.count(name))
                zone.push_back(boxes[name]);
        }
        zones.push_back(zone);
    }
    return zones;
}

bool PlayerInside(const SecretZone& zone)
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return false;
    // The point tested is the player's middle, half the player's height above its position; box
    // edges count as inside.
    const double at[3] = {player->position.x / 65536.0, (player->position.y + player->GetHeight() / 2) / 65536.0,
                          player->position.z / 65536.0};
    return std::any_of(zone.begin(), zone.end(), [&](const SourceBox& box) {
        for (int axis = 0; axis < 3; ++axis)
            if (at[axis] < box.min[axis] || at[axis] > box.max[axis])
                return false;
        return true;
    });
}
