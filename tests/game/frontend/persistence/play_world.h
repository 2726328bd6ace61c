// A game to play maps in: the maps given (rooms written with the map file
// codec, played with the game script that counts the map's events,
// TEST_COUNTING_GAME_SCRIPT) or the build's sample data, skills, the script
// runtimes, the services layer and the map module. Step runs one game step
// as the main loop does.
#pragma once

#include "tests/support/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

class CFakeRenderer;

class PlayWorld {
public:
    struct Map {
        std::string name; // in the maps archive's "maps" folder
        std::string bytes;
    };
    // More script definitions (object types, weapon scripts) join the
    // game's own scriptdefs archive.
    explicit PlayWorld(const std::vector<Map>& maps, const std::vector<ZipMember>& scriptdefs = {});
    // The build's own data archives.
    struct SampleData {};
    explicit PlayWorld(SampleData);
    ~PlayWorld();
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    static bool SampleDataBuilt();
    // A room of the map fixture with a player start, a light and a tagged
    // map object.
    static std::string RoomMap();
    // The object definition of a player that lives and walks (the built-in
    // player has no health): 100 health, 16 wide, 56 high, its eyes at 40,
    // speed 8.
    static const char* const WALKER_TYPES;

    // One game step: the queued commands, the map, and while it runs the
    // replay tick and the end-of-tick record; then the services' results.
    static void Step();
    // Steps until the load state is the one asked for; false after too many.
    static bool StepUntil(uint32_t state, int maxSteps = 20000);
    static void Run(const char* commands);

    std::filesystem::path UserFolder() const { return m_root.Path() / "appdata/Quarn"; }
    const TempFolder& Root() const { return m_root; }

private:
    void Start(bool gameScript);
    TempFolder m_root;
    FatalErrorCatcher m_catcher;
};
