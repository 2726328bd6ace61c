// A game folder mounted for map loading: the maps given (or the build's
// sample data), the engine modules a map load uses, the gameplay classes,
// the script runtimes, a renderer that keeps the lightmap it is given, and
// the map module. A world of given maps runs the game script that counts the
// events a map load sends it (TEST_COUNTING_GAME_SCRIPT).
#pragma once

#include "tests/support/fake_renderer.h"
#include "tests/support/test_support.h"

#include <cstdint>

class CObject;
#include <string>
#include <vector>

// Keeps the lightmap image the map load hands over.
class CLightmapRenderer : public CFakeRenderer {
public:
    void SetLightMapTexture(const void* data, uint32_t length) override
    {
        lightmap.assign(static_cast<const char*>(data), length);
    }
    std::string lightmap;
};

struct GameFile {
    std::string name; // in the archive or package
    std::string bytes;
};

// Runs the AI command on the object's script state with one bool argument,
// as the object's script would.
void GAMEWORLD_RunAICommand(CObject* object, const char* name, bool argument);

class GameWorld {
public:
    // The maps go into the maps archive under "maps/"; each package is a
    // ".qpk" named on the command line holding its files (a mod, which
    // refuses achievements); the script definitions join the game's own
    // scriptdefs archive.
    explicit GameWorld(const std::vector<GameFile>& maps, const std::vector<std::vector<GameFile>>& packages = {},
                       const std::vector<GameFile>& scriptdefs = {});
    // The build's own data archives, and packages as above.
    struct SampleData {};
    explicit GameWorld(SampleData, const std::vector<std::vector<GameFile>>& packages = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Whether the build made the sample data (sanitizer builds do not).
    static bool SampleDataBuilt();

    // Ticks the map module as the main loop does (marking a frame drawn
    // once the map is loaded) until the load state is the one asked for;
    // false after too many ticks. A recoverable error of the load is thrown.
    static bool TickUntil(uint32_t state, int maxTicks = 20000);

    CLightmapRenderer* renderer = nullptr;
    // The functions of the map script the last load compiled, in order.
    static std::vector<std::string> MapScriptFunctions();

private:
    void Start(bool gameScript);
    // Writes each package as a ".qpk" and answers their paths.
    std::vector<std::string> WritePackages(const std::vector<std::vector<GameFile>>& packages);
    TempFolder m_root;
    FatalErrorCatcher m_catcher;
};
