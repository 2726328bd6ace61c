/*
 * Builds, for each script runtime test, a mounted game from in-memory archives, then registers the
 * gameplay classes, the object types and the command tables and handlers of the five script
 * languages before the AI scripts load. The archives hold object types, one cutscene, the sample
 * scripts with any test overrides, and meshes. SetUp must run before any other member, and
 * BuildScriptSets is a separate step a subclass calls when it needs the other script sets.
 * Compiled scripts stay owned by m_scripts, so objects can point at them until TearDown, which
 * frees the objects before the meshes, scripts and types they use and drops the archive last. The
 * query helpers turn global world state into strings a test compares, scaling 16.16 positions to
 * whole units.
 */
#include "tests/game/script/runtime_world.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/story/cutscene.h"
#include "game/play/decal.h"
#include "game/play/game_classes.h"
#include "game/play/particles.h"
#include "core/renderer.h"
#include "tests/game/play/mesh_world.h"
#include "tests/game/play/weapon_world.h"
#include "game/world/mesh.h"
#include "game/world/map.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_compiler.h"
#include "compiler/weapon_script_commands.h"
#include "game/play/face_action_commands.h"
#include "game/script/face_action_object.h"
#include "game/play/game_commands.h"
#include "game/script/game_script.h"
#include "game/play/map_commands.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "game/play/weapon_commands.h"
#include "compiler/script_parse.h"
#include "compiler/script_sets.h"
#include "tests/support/front_end.h"
#include "game/world/collision.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Mounted as objectdef/world.txt with ExtraTypes appended; each line names a type, the class or
// type it derives from, and its properties.
const char* const worldTypes = R"(
impfireball : MapObject { radius = 4 height = 8 speed = { 10, 10, 10 } health = 100 }
Imp : MapObject { script = "imp.txt" speed = { 4, 4, 4 } health = 100 giveitem = Shells, 4 }
Shells : AmmoObject { maxamount = 100 }
Medkit : MapObject { speed = { 4, 4, 4 } health = 100 }
Brute : MapObject { speed = { 4, 4, 4 } health = 40 }
Bat : MeshMapObject { speed = { 4, 4, 4 } health = 100 }
Turret : SentryObject { speed = { 4, 4, 4 } health = 100 }
Wiggler : WaveMissileObject { speed = { 2, 2, 2 } health = 100 }
Spawner : SpawnerObject { speed = { 4, 4, 4 } health = 100 }
Beam : LaserObject { }
Spark : ParticleObject { speed = 1 }
Scorch : DecalObject { radius = 2 }
Blood : DecalObject { radius = 2 }
Speaker : SoundObject { }
Lamp : DynamicLight { }
)";

// Binary mode keeps the bytes exactly as stored, line endings included.
std::string ReadSource(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

void RuntimeWorld::SetUp()
{
    gm_developer.SetValue(false);
    // The static initializer builds the angle tables once per process and swallows their printout;
    // later tests in the same run reuse them.
    static const bool sines = [] {
        testing::internal::CaptureStdout();
        ANGLE_Construct();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)sines;

    // A test's ExtraScripts file replaces the sample file of the same folder and name, which is
    // skipped at the none_of check; for example, RuntimeGameEventWorld's "gamescripts/main.txt"
    // hides any sample main.txt, and the extras are appended after the samples.
    std::vector<ZipMember> members{{"objectdef/world.txt", std::string(worldTypes) + ExtraTypes()},
                                   {"cutscenedef/world.txt", "{ name = \"Scene\" }\n"}};
    // The sample scripts, where a test's own file of the same name does not
    // stand in for one.
    const std::vector<DefFile> extra = ExtraScripts();
    for (const char* folder :
         {"aiscripts", "faceactionscripts", "gamescripts", "weaponscripts", "mapscriptincludes", "skilldef"}) {
        const std::filesystem::path scripts = TEST_SourceFolder() / "data/scriptdefs" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            if (std::none_of(extra.begin(), extra.end(), [&](const DefFile& file) { return file.name == name; }))
                members.push_back({name, ReadSource(entry.path())});
        }
    }
    for (const DefFile& file : extra)
        members.push_back({file.name, file.text});
    // The meshes are built on the CPU as the game's renderer would.
    std::vector<ZipMember> meshes;
    for (const DefFile& mesh : Meshes())
        meshes.push_back({"meshes/" + mesh.name, mesh.text});
    m_game = std::make_unique<MountedGame>(members, std::vector<ZipMember>{}, meshes);
    RENDERER_Install(new CMeshBuildingRenderer);
    TEST_ResetFrontEnd();

    // The types name classes such as MapObject and DecalObject as their bases, so the classes are
    // registered and lent before OBJECTTYPE_Construct reads the type texts.
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    // A name counts as a face-action type when its type derives from the built-in face-action
    // type; TearDown resets this to nullptr so the lambda is not left installed.
    MAPSCRIPTPARSE_SetFaceActionTypeTest([](const char* name) {
        return OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(name), OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT));
    });
    // All five command tables are constructed before any handlers are installed.
    AISCRIPTCOMMAND_Construct();
    FACEACTIONSCRIPTCOMMAND_Construct();
    GAMESCRIPTCOMMAND_Construct();
    MAPSCRIPTCOMMAND_Construct();
    WEAPONSCRIPTCOMMAND_Construct();
    AISCRIPTCOMMAND_InstallHandlers();
    FACEACTIONSCRIPTCOMMAND_InstallHandlers();
    GAMESCRIPTCOMMAND_InstallHandlers();
    MAPSCRIPTCOMMAND_InstallHandlers();
    WEAPONSCRIPTCOMMAND_InstallHandlers();
    GAMESCRIPT_SetFreezeAction(0);
    // The AI scripts the types name bind as their objects are made.
    testing::internal::CaptureStdout();
    AISCRIPT_Construct();
    testing::internal::GetCapturedStdout();
}

std::vector<DefFile> RuntimeWorld::Meshes()
{
    return {{"rig.x", MESHWORLD_RigMesh()}, {"gun.x", WEAPONWORLD_GunMesh()}};
}

// Google Test's stdout capture cannot stay open, so on an exception the capture is ended before
// rethrowing; otherwise the next test's capture would fail.
void RuntimeWorld::BuildScriptSets()
{
    testing::internal::CaptureStdout();
    try {
        FACEACTIONSCRIPT_Construct();
        WEAPONSCRIPT_Construct();
        GAMESCRIPT_Construct();
        GAMESCRIPT_Start();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

void RuntimeWorld::TearDown()
{
    MAPSCRIPT_UnloadMapScript();
    OBJECT_DeleteAllObjects();
    MESH_FreeAllMeshes();
    FACEACTIONSCRIPT_Destruct();
    WEAPONSCRIPT_Destruct();
    GAMESCRIPT_Destruct();
    AISCRIPT_Destruct();
    OCTREE_Free();
    QUADTREE_Clear();
    COLLISION_ClearIgnoreList();
    COLLISION_ClearTouchedFaces();
    MAP_FreeMapRecords();
    OBJECTTYPE_Destruct();
    MAPSCRIPTPARSE_SetFaceActionTypeTest(nullptr);
    m_scripts.clear();
    TEST_ClearFrontEnd();
    RENDERER_Destruct();
    m_game.reset();
}

// Setting previousPosition as well leaves no movement since the last tick, and the box is
// recomputed at the new point; later BuildMap calls recompute it again.
CMapObject* RuntimeWorld::Spawn(const char* type, FixedVector position)
{
    ObjectType* record = OBJECTTYPE_FindType(type);
    EXPECT_NE(record, nullptr) << type;
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(record));
    EXPECT_NE(object, nullptr) << type;
    object->position = object->previousPosition = position;
    object->CalcBoundingBox();
    return object;
}

// The running state applies only while the object is created; the earlier state is restored so the
// rest of the test sees the state it set.
CMeshMapObject* RuntimeWorld::Rigged()
{
    const uint32_t mapState = MAP_GetMapState();
    MAP_SetMapState(MAPSTATE_RUNNING);
    CMeshMapObject* object = MESHMAPOBJECT_Get(Spawn("Rigged"));
    MAP_SetMapState(mapState);
    EXPECT_NE(object->animationController, nullptr);
    return object;
}

CObject* RuntimeWorld::Create(const char* type)
{
    ObjectType* record = OBJECTTYPE_FindType(type);
    EXPECT_NE(record, nullptr) << type;
    return OBJECT_CreateObject(record);
}

// Because the object is not made through OBJECT_CreateObject, it sits in no object list. Its type
// is set before Initialize, which sets it up from that type's defaults.
std::unique_ptr<CLabelledObject> RuntimeWorld::Labelled(const char* type)
{
    auto object = std::make_unique<CLabelledObject>();
    object->type = OBJECTTYPE_FindType(type);
    object->Initialize();
    return object;
}

// Records are held by unique_ptr, so the returned reference stays valid as m_scripts grows. The
// source is copied into a NUL-terminated malloc buffer, and the catcher, alive through the
// compile, turns a fatal compile error into the exception that Fatal catches.
const ScriptRecord& RuntimeWorld::Compile(const std::string& text, const char* name)
{
    auto record = std::make_unique<ScriptRecord>();
    TEXT_Copy(record->name, name);
    TEXT_Copy(record->folder, "aiscripts");
    char* source = static_cast<char*>(malloc(text.size() + 1));
    memcpy(source, text.c_str(), text.size() + 1);
    FatalErrorCatcher catcher;
    SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), *record, source);
    m_scripts.push_back(std::move(record));
    return *m_scripts.back();
}

// The folder table is indexed by the language id, so its order must follow ScriptLanguageId's
// values: AI, face action, game, map script includes, weapon.
const ScriptRecord& RuntimeWorld::CompileAs(ScriptLanguageId language, const std::string& text, const char* name)
{
    static const char* const folders[] = {"aiscripts", "faceactionscripts", "gamescripts", "mapscriptincludes",
                                          "weaponscripts"};
    auto record = std::make_unique<ScriptRecord>();
    TEXT_Copy(record->name, name);
    TEXT_Copy(record->folder, folders[language]);
    char* source = static_cast<char*>(malloc(text.size() + 1));
    memcpy(source, text.c_str(), text.size() + 1);
    FatalErrorCatcher catcher;
    SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(language), *record, source);
    m_scripts.push_back(std::move(record));
    return *m_scripts.back();
}

const ScriptRecord& RuntimeWorld::SampleScript(const char* name)
{
    return Compile(ReadSource(TEST_SourceFolder() / "data/scriptdefs/aiscripts" / name), name);
}

// The script pointer is set before the state is bound; the format string is the message used when
// the named state is missing.
void RuntimeWorld::Bind(CMapObject* object, const ScriptRecord& script, const char* state)
{
    object->script = &script;
    SCRIPTSTATE_Bind(object->scriptState, script, state, "RuntimeWorld::Bind", "%s: No spawn state found in script \"%s\"!");
}

// The fallback script's spawn state loops on delay(1), and a second state named other exists for
// commands to name. The stack size is noted, the arguments are pushed and the command is run. For
// example, with two int arguments and a result, 0 becomes 2 and then 1 after the run; popping the
// result gives 0 again, so the check passes. A command that leaves an argument fails it.
ScriptValue RuntimeWorld::Command(CMapObject* object, const char* name, const std::vector<CommandArgument>& arguments)
{
    if (!object->script)
        Bind(object, Compile("state spawn { mainloop { delay(1); } }\nstate other { mainloop { } }", "command.txt"));
    const int32_t index = AISCRIPTCOMMAND_GetCommandIndex(name);
    EXPECT_GE(index, 0) << name;
    ScriptValueList& stack = object->scriptState.stack;
    const uint32_t before = stack.Size();
    RUNTIMEWORLD_PushArguments(stack, arguments);
    AISCRIPTCOMMAND_RunCommand(index, object, *object->script, object->scriptState);
    ScriptValue result = {};
    if (stack.Size() > before) {
        result = stack.Top();
        stack.Pop();
    }
    EXPECT_EQ(stack.Size(), before) << name << " left its arguments";
    return result;
}

// Alpha 255 makes every face opaque. The boxes of all map objects are recomputed first so that the
// trees built next hold them at their current positions, and the tree builder's printout is
// swallowed.
void RuntimeWorld::BuildMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces)
{
    TEST_MakeMap(vertices, faces);
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        MAP_GetFace(i)->alpha = 255;
    CObjectIterator it("MapObject");
    while (CObject* object = it.Next())
        if (CMapObject* placed = MAPOBJECT_GetMapObject(object))
            placed->CalcBoundingBox();
    testing::internal::CaptureStdout();
    TEST_BuildTrees();
    testing::internal::GetCapturedStdout();
}

// Face 0 uses vertices 0 to 3 at z = units; the floor face uses vertices 4 to 7 at y = -1.
void RuntimeWorld::BuildWall(int32_t units, bool floor)
{
    std::vector<std::vector<uint32_t>> faces = {{0, 1, 2, 3}};
    if (floor)
        faces.push_back({4, 5, 6, 7});
    BuildMap({{256, -256, units}, {-256, -256, units}, {-256, 256, units}, {256, 256, units}, {-256, -1, -256},
              {-256, -1, 256}, {256, -1, 256}, {256, -1, -256}},
             faces);
}

// The middle is the mean of the piece's vertices, each coordinate divided before summing; for
// corners at x = 0, 0, 4, 4 it adds 0+0+1+1 = 2, and lround rounds halves away from zero.
std::vector<std::string> RuntimeWorld::Decals()
{
    std::vector<std::string> decals;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        for (CObject* decal : MAP_GetFace(i)->decals) {
            const DecalPiece* piece = DECAL_GetPiece(decal);
            double middle[3] = {};
            for (const MapRenderVertex& vertex : piece->vertices) {
                middle[0] += vertex.x / double(piece->vertices.size());
                middle[1] += vertex.y / double(piece->vertices.size());
                middle[2] += vertex.z / double(piece->vertices.size());
            }
            decals.push_back(std::to_string(i) + " " + decal->type->name + " at " +
                             std::to_string(std::lround(middle[0])) + " " + std::to_string(std::lround(middle[1])) +
                             " " + std::to_string(std::lround(middle[2])));
        }
    return decals;
}

// Every object slot is scanned by index; PARTICLE_GetParticle yields null for non-particles, and
// removed particles are skipped. A 16.16 value of 98304 is 1.5 units and prints as 2.
std::vector<std::string> RuntimeWorld::Particles()
{
    std::vector<std::string> particles;
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const CParticleObject* particle = PARTICLE_GetParticle(OBJECT_GetObject(i));
        if (!particle || (particle->flags & OBJECT_FLAG_REMOVED))
            continue;
        std::string line = std::string(particle->type->name) + " at";
        for (int32_t axis = 0; axis < 3; ++axis)
            line += " " + std::to_string(std::lround(particle->state.position[axis] / 65536.0));
        line += " heading";
        for (int32_t axis = 0; axis < 3; ++axis)
            line += " " + std::to_string(std::lround(particle->state.velocity[axis] / 65536.0));
        if (particle->state.flags & PARTICLE_FLAG_WEAPON)
            line += " weapon";
        particles.push_back(line);
    }
    return particles;
}

// The message is copied out of the HUD state; a state of 0 marks the slot hidden.
std::string RuntimeWorld::HudText(int32_t slot)
{
    const HudMessage message = HUD_GetState().slots[slot];
    if (message.state == 0)
        return "";
    return std::string(message.text[0] ? message.text : "(none)") + (message.texture ? " texture" : "");
}

void RuntimeWorld::RunCutscene(bool run)
{
    if (run)
        CUTSCENE_Start("Scene");
    else
        CUTSCENE_Stop();
}

// Colour channels from 0 to 1 are scaled to 0 to 255 and printed as two hex digits each: red 1.0,
// green 0.5 and blue 0 give 255, 128 (127.5 rounds up) and 0, which prints as "ff8000".
std::vector<std::string> RuntimeWorld::ScreenFlashes()
{
    std::vector<std::string> flashes;
    for (int32_t i = 0; i < SCREENFLASH_GetNumFlashes(); ++i) {
        const ScreenFlash* flash = SCREENFLASH_GetFlash(i);
        char line[64];
        snprintf(line, sizeof(line), "%u %02lx%02lx%02lx %u", flash->fadeOut, std::lround(flash->red * 255.0f),
                 std::lround(flash->green * 255.0f), std::lround(flash->blue * 255.0f), flash->duration);
        flashes.push_back(line);
    }
    return flashes;
}

std::vector<DefFile> RuntimeGameEventWorld::ExtraScripts()
{
    return {{"gamescripts/main.txt", TEST_GameEventRecorder()}};
}

// The script sets are built straight after the base setup, and the game script's first variable is
// then set to 0 after the start.
void RuntimeGameEventWorld::SetUp()
{
    RuntimeWorld::SetUp();
    BuildScriptSets();
    SCRIPTVALUE_SetWord(GAMESCRIPT_GetScriptState().variables[0], 0);
}

std::vector<std::string> RuntimeGameEventWorld::GameEventsHeard()
{
    return TEST_GameEventsHeard();
}

// The launch point lives in vectorA, and its yaw and pitch in vectorB's x and y; the setter writes
// them back the same way and zeroes vectorB.z.
ScriptSpawnPoint RUNTIMEWORLD_SpawnPoint(const CMapObject* object)
{
    return {object->vectorA, uint32_t(object->vectorB.x), uint32_t(object->vectorB.y)};
}

void RUNTIMEWORLD_SetSpawnPoint(CMapObject* object, const ScriptSpawnPoint& point)
{
    object->vectorA = point.position;
    object->vectorB = {int32_t(point.yaw), int32_t(point.pitch), 0};
}

// Arguments are pushed first to last, so the last ends on top. Each value is zeroed first so
// unwritten payload bytes are 0; an int is copied as 4 raw bytes, which ResultInt reads back, a
// bool fills the first byte, and strings go through SCRIPTVALUE_SetString.
void RUNTIMEWORLD_PushArguments(ScriptValueList& stack, const std::vector<CommandArgument>& arguments)
{
    for (const CommandArgument& argument : arguments) {
        ScriptValue& value = stack.Append();
        memset(&value, 0, sizeof(value));
        if (const int32_t* i = std::get_if<int32_t>(&argument)) {
            value.type = SCRIPT_TYPE_INT;
            memcpy(value.payload, i, 4);
        } else if (const bool* b = std::get_if<bool>(&argument)) {
            value.type = SCRIPT_TYPE_BOOL;
            value.payload[0] = *b;
        } else {
            SCRIPTVALUE_SetString(value, std::get<std::string>(argument).c_str());
        }
    }
}
