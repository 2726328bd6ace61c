// The test world of the script runtime tests: a map-object class that
// keeps every value the AI commands read and write as a plain field, lent
// to the built-in map-object types; every entry of the runtime's object
// table and world's map-object readers lent over it; the real front end,
// reset for each test, and the real world's queries over a map a test
// builds; object types from objectdef texts; AI scripts compiled from
// texts or from the sample data.
#pragma once

#include "core/error.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_access.h"
#include "script/runtime/script_state.h"
#include "tests/support/test_game.h"
#include "tests/world/world_test_support.h"
#include "world/map_object_base.h"
#include "world/object.h"
#include "world/object_type.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Whole map units in 16.16.
constexpr int32_t W(int32_t units)
{
    return units * 65536;
}

class WorldObject final : public CMapObjectBase {
public:
    FixedVector origin = {}, displacement = {}, velocity = {};
    uint32_t angles[3] = {};
    int32_t turns[3] = {-1, -1, -1}; // ticks of a started turn; -2 stopped; -1 untouched
    int32_t speed = 0, health = 0;
    uint32_t flags2 = 0, thingFlags = 0;
    CObject* standingObject = nullptr;
    int32_t gravity = 1;
    CObject *target = nullptr, *attacker = nullptr, *struck = nullptr, *parent = nullptr;
    std::vector<CObject*> children, patrol;
    int32_t patrolIndex = -1;
    ScriptSpawnPoint spawn = {};
    const ScriptRecord* script = nullptr;
    ScriptState state;
    int32_t meleeRange = 0, attackRange = 0, projectileHeight = 0;
    float spreadAngle = 0;
    float lightColor[3] = {};
    ObjectType *decal = nullptr, *hitDecal = nullptr;
    std::string pickupMessage, pickupSound, actionName, soundName;
    uint8_t actionTrigger = 0, alpha = 255, spawnerByte = 0;
    int32_t warmup = 0, actions = 0, gravityUpdates = 0, groundSearches = 0, boxUpdates = 0;
    std::string properties[5];
    FixedVector struckNormal = {};
    int32_t struckFace = -1;
    std::map<std::string, int32_t> intProperties;
    std::map<std::string, std::string> stringProperties;
    // Mesh objects.
    std::vector<std::string> animations; // the animations the mesh has
    std::string lastAnimation;
    int32_t animationArgs[3] = {};
    int32_t forcedUpdates = 0, shadowFade = -1;
    float scale[6] = {1, 1, 1, 1, 1, 1};
    std::map<std::string, std::vector<float>> bones;
    // Other kinds.
    SentryMotion sentry = {};
    WaveMissileMotion wave = {};
    std::vector<ObjectType*> spawnTypes;
    uint32_t spawnIndex = 0;
    bool lightOn = false;
    float lightRadius = 0, lightIntensity = 0;
    int32_t lightCounter = 0;
    FixedVector laserStart = {};
    uint32_t laserYaw = 0, laserPitch = 0;
    float laserLength = -1;
    CameraShake shake = {};
    float damageFactor = 1.0f;
    // The player.
    int32_t crouch = 0;
    FixedVector history[60] = {};
    float damageMultiplier = 1.0f;
    int32_t chainKills = 0;
    uint32_t chainTicks = 0;
    int32_t finisherResets = 0;
    // Restores done (keeping variables or not).
    std::vector<bool> restores;
    // Face actions, the camera and the player of the other languages.
    CObject* faceAction = nullptr;
    int32_t lives = 0, score = 0;
    // Weapons: the owner, the input and view, the mesh and the ammunition.
    CObject *owner = nullptr, *weapon = nullptr, *light = nullptr;
    uint32_t buttons = 0, finisherLevel = 0;
    bool pendingWeapon = false, idle = false, moving = false, switching = true, victoryMesh = true;
    int32_t eyeHeight = 0;
    ScriptAmmo ammo = {};
    bool hasAmmo = false;
    ObjectType* effectTypes[2] = {};
    float lightValues[3] = {}; // radius, intensity, duration
};

// One argument of a command run by ScriptWorld::Command.
using CommandArgument = std::variant<int32_t, bool, std::string>;

class ScriptWorld : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // What the object table's entries that stand for gameplay work were
    // asked, one line each.
    static std::vector<std::string> calls;
    // The answers of the object table and the item types.
    static bool giveTaken;
    static float chainMultiplier;
    static CObject *player, *camera;

    // The map: vertices in whole map units, faces as lists of vertex indices
    // (opaque); every map object spawned so far takes its box at its
    // position, and the octrees and the quadtree are built over them all.
    static void BuildMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces);
    // A wall across the z axis at z = units, facing -z, from x = -256 to
    // 256 and y = -256 to 256 (face 0 of its map); with floor, a floor at
    // y = -1 facing up over x and z from -256 to 256 (face 1), which lists
    // the objects in the quadtree.
    static void BuildWall(int32_t units, bool floor = false);
    // The box of a map object at its position, from its radius and height.
    static void PlaceBox(WorldObject* object);
    // The decals on the map's faces, by face: "face type at x y z", the
    // point being the middle of the decal's corners in whole units.
    static std::vector<std::string> Decals();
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
    // Compiles the sample data's face-action, weapon and game scripts and
    // starts the game script.
    void BuildScriptSets();

    WorldObject* Spawn(const char* type, FixedVector position = {});
    // Compiles an AI script (kept for the test's life); includes come from
    // the sample data's "aiscripts".
    const ScriptRecord& Compile(const std::string& text, const char* name = "test.txt");
    const ScriptRecord& SampleScript(const char* name);
    // Compiles a script of another language (kept for the test's life).
    const ScriptRecord& CompileAs(ScriptLanguageId language, const std::string& text, const char* name = "test.txt");
    void Bind(WorldObject* object, const ScriptRecord& script, const char* state = "spawn");
    // Runs one AI command on the object with the arguments; the value it
    // pushed, or a value of type 0 for a void command. The object needs a
    // bound script (a small one is bound when it has none).
    ScriptValue Command(WorldObject* object, const char* name, const std::vector<CommandArgument>& arguments = {});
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
    bool Called(const std::string& line) const;

private:
    std::unique_ptr<MountedGame> m_game;
    std::vector<std::unique_ptr<ScriptRecord>> m_scripts;
};

// A world whose game script hears the events that the commands send it and
// keeps them, in order, for GameEventsHeard.
class GameEventWorld : public ScriptWorld {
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
