// The test world of the script runtime tests: the gameplay classes lent to
// the built-in types as the game lends them, object types from objectdef
// texts, the real front end, reset for each test, and the real world's
// queries over a map a test builds; AI scripts compiled from texts or from
// the sample data.
#pragma once

#include "core/error.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "compiler/script_compiler.h"
#include "game/script/script_state.h"
#include "tests/support/test_game.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

// Whole map units in 16.16.
constexpr int32_t W(int32_t units)
{
    return units * 65536;
}

// One argument of a command run by RuntimeWorld::Command.
using CommandArgument = std::variant<int32_t, bool, std::string>;
// Pushes the arguments onto a script's stack as its bytecode pushes them
// before a command.
void RUNTIMEWORLD_PushArguments(ScriptValueList& stack, const std::vector<CommandArgument>& arguments);

// Where the object's firing commands launch from.
ScriptSpawnPoint RUNTIMEWORLD_SpawnPoint(const CMapObject* object);
void RUNTIMEWORLD_SetSpawnPoint(CMapObject* object, const ScriptSpawnPoint& point);

// A map object whose string properties all read the text it holds: longer
// than any class's own.
class CLabelledObject : public CMapObject {
public:
    const char* GetStringProperty(const char*) override { return label.c_str(); }
    std::string label;
};

class RuntimeWorld : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The map: vertices in whole map units, faces as lists of vertex indices
    // (opaque); every map object spawned so far takes its box at its
    // position, and the octrees and the quadtree are built over them all.
    static void BuildMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces);
    // A wall across the z axis at z = units, facing -z, from x = -256 to
    // 256 and y = -256 to 256 (face 0 of its map); with floor, a floor at
    // y = -1 facing up over x and z from -256 to 256 (face 1), which lists
    // the objects in the quadtree.
    static void BuildWall(int32_t units, bool floor = false);
    // The decals on the map's faces, by face: "face type at x y z", the
    // point being the middle of the decal's corners in whole units.
    static std::vector<std::string> Decals();
    // The particles, in creation order: "type at x y z heading x y z" in
    // whole units, their velocity rounded, and " weapon" for a weapon's.
    static std::vector<std::string> Particles();
    // A HUD message slot: "" while it is hidden; else its text ("(none)"
    // for an empty one), followed by " texture" when it shows a picture.
    static std::string HudText(int32_t slot);
    // The screen flashes: "fadeOut rrggbb ticks" each.
    static std::vector<std::string> ScreenFlashes();
    // The cutscene "Scene" of the test data starts; or the running one stops.
    static void RunCutscene(bool run);

    // Extra objectdef text beside the world's own types, and extra files of
    // the scriptdefs archive (name with its folder, text).
    virtual std::string ExtraTypes() { return ""; }
    virtual std::vector<DefFile> ExtraScripts() { return {}; }
    // The meshes archive: the two-bone test rig "rig.x" (tests/game's
    // MESHWORLD_RigMesh) and the view model "gun.x" (WEAPONWORLD_GunMesh).
    virtual std::vector<DefFile> Meshes();
    // Compiles the sample data's face-action, weapon and game scripts and
    // starts the game script.
    void BuildScriptSets();

    // A new map object of the type at the point, its origin there too.
    CMapObject* Spawn(const char* type, FixedVector position = {});
    // A mesh map object of the type "Rigged" (the test's own, of "rig.x"),
    // made during play so that it takes its mesh, controller and frames.
    CMeshMapObject* Rigged();
    // A new object of a class that is no map object (lasers, particles).
    static CObject* Create(const char* type);
    // A labelled object of the type, set up from its defaults; the caller
    // keeps it (it is in no list).
    static std::unique_ptr<CLabelledObject> Labelled(const char* type);
    // Compiles an AI script (kept for the test's life); includes come from
    // the sample data's "aiscripts".
    const ScriptRecord& Compile(const std::string& text, const char* name = "test.txt");
    const ScriptRecord& SampleScript(const char* name);
    // Compiles a script of another language (kept for the test's life).
    const ScriptRecord& CompileAs(ScriptLanguageId language, const std::string& text, const char* name = "test.txt");
    void Bind(CMapObject* object, const ScriptRecord& script, const char* state = "spawn");
    // Runs one AI command on the object with the arguments; the value it
    // pushed, or a value of type 0 for a void command. The object needs a
    // bound script (a small one is bound when it has none).
    ScriptValue Command(CMapObject* object, const char* name, const std::vector<CommandArgument>& arguments = {});
    // The text of the recoverable error the call throws, "" when none.
    template <class F> static std::string Error(F&& call)
    {
        try {
            call();
        } catch (const CRecoverableError& error) {
            return error.Text();
        }
        return "";
    }
    // The same for a fatal error.
    template <class F> static std::string Fatal(F&& call)
    {
        FatalErrorCatcher catcher;
        try {
            call();
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "";
    }

private:
    std::unique_ptr<MountedGame> m_game;
    std::vector<std::unique_ptr<ScriptRecord>> m_scripts;
};

// A world whose game script hears the events that the commands send it and
// keeps them, in order, for GameEventsHeard.
class RuntimeGameEventWorld : public RuntimeWorld {
protected:
    std::vector<DefFile> ExtraScripts() override;
    void SetUp() override;

public:
    static std::vector<std::string> GameEventsHeard();
};

inline int32_t ResultInt(const ScriptValue& value)
{
    int32_t word;
    memcpy(&word, value.payload, 4);
    return word;
}
inline float ResultFloat(const ScriptValue& value)
{
    float f;
    memcpy(&f, value.payload, 4);
    return f;
}
inline std::string ResultString(const ScriptValue& value)
{
    return std::string(reinterpret_cast<const char*>(value.payload));
}
