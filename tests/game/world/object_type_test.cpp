/*
 * Tests the object type registry: the builtin types with their parent chains and the builtin
 * cache, lookup by name in any case, and objectdef parsing. Parsing covers inheritance of scripts,
 * give-items, texture overrides and animation callbacks, replacement followed one step across
 * sources, how keys reach a class's parser and its ancestors', and the exact messages that
 * malformed definitions raise. TEST_BuildTypes builds from pairs of file name and text, plus an
 * optional second list read after the first as a mod package, and TEST_BuildTypesError returns the
 * build's message instead. Tests that lend gameplay classes hand them back with
 * OBJECTTYPE_SetBuiltinClass(name, nullptr) once the types are built.
 */
#include "core/parser.h"
#include "core/text.h"
#include "game/play/corona_object.h"
#include "game/play/decal.h"
#include "game/play/item_objects.h"
#include "game/play/laser_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "game/play/sentry_object.h"
#include "game/play/sound_object.h"
#include "game/play/spawner_object.h"
#include "game/play/wave_missile_object.h"
#include "game/play/weapon_object.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using ObjectTypes = WorldTest;

// Every builtin type by name; more names than OBJECTTYPE_NUM_BUILTIN would not compile.
const char* const kBuiltinNames[OBJECTTYPE_NUM_BUILTIN] = {
    "Object", "MapObject", "InvisibleMapObject", "PlayerStart", "Player", "Camera", "EditorCamera", "LightObject",
    "SpotLight", "DynamicLight", "DynamicSpotLight", "CoronaObject", "CameraTextureObject", "SpawnerObject",
    "MeshMapObject", "SentryObject", "WaveMissileObject", "WeaponObject", "InvisibleWeaponObject",
    "MeshWeaponObject", "AmmoObject", "ArmorObject", "HealthObject", "PowerupObject", "ArtifactObject",
    "TreasureObject", "ExtraLifeObject", "FaceActionObject", "ParticleObject", "DecalObject", "LaserObject",
    "SoundObject"};

// The names along the parent chain; a chain that loops ends with "...".
std::string ParentChain(const char* name)
{
    std::string chain;
    // The step limit ends the walk on a parent loop; sixteen is well above any chain these tests
    // build.
    int steps = 0;
    for (const ObjectType* type = OBJECTTYPE_FindType(name); type; type = type->parent) {
        if (++steps > 16)
            return chain + " > ...";
        // " > " goes only between names, so a lone type gives just its name.
        chain += std::string(chain.empty() ? "" : " > ") + type->name;
    }
    return chain;
}

} // namespace

TEST_F(ObjectTypes, BuiltinTypesAreRegisteredWithTheirParentsAndCache)
{
    // An empty file list builds the builtin types alone.
    TEST_BuildTypes({});
    for (const char* name : kBuiltinNames) {
        const ObjectType* type = OBJECTTYPE_FindType(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->builtIn, 1) << name;
        // Every builtin type descends from Object.
        EXPECT_TRUE(OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_OBJECT))) << name;
        ASSERT_NE(type->defaultInstance, nullptr);
    }
    EXPECT_EQ(ParentChain("DynamicSpotLight"), "DynamicSpotLight > SpotLight > LightObject > InvisibleMapObject > "
                                               "MapObject > Object");
    EXPECT_EQ(ParentChain("EditorCamera"), "EditorCamera > Camera > InvisibleMapObject > MapObject > Object");
    EXPECT_EQ(ParentChain("MeshWeaponObject"), "MeshWeaponObject > WeaponObject > Object");
    EXPECT_EQ(ParentChain("WaveMissileObject"), "WaveMissileObject > MeshMapObject > MapObject > Object");

    // The order of the builtin cache; index i must give the same type as looking up the name.
    const char* const cached[BUILTIN_CACHE_SIZE] = {
        "Object", "MapObject", "Player", "Camera", "LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight",
        "CoronaObject", "SoundObject", "LaserObject", "AmmoObject", "PowerupObject", "ArtifactObject",
        "SpawnerObject", "FaceActionObject", "WeaponObject", "MeshWeaponObject", "MeshMapObject", "SentryObject",
        "WaveMissileObject"};
    for (int i = 0; i < BUILTIN_CACHE_SIZE; ++i)
        EXPECT_EQ(OBJECTTYPE_GetBuiltinType(i), OBJECTTYPE_FindType(cached[i])) << i;
    // Indices outside 0 to BUILTIN_CACHE_SIZE - 1 answer nullptr.
    EXPECT_EQ(OBJECTTYPE_GetBuiltinType(-1), nullptr);
    EXPECT_EQ(OBJECTTYPE_GetBuiltinType(BUILTIN_CACHE_SIZE), nullptr);

    EXPECT_STREQ(OBJECTTYPE_FindType("DynamicLight")->script, "dynamiclight.txt");
    // DynamicSpotLight descends from SpotLight, not DynamicLight, so it carries no script.
    EXPECT_STREQ(OBJECTTYPE_FindType("DynamicSpotLight")->script, "");
    // Slots the table leaves empty on purpose.
    EXPECT_EQ(OBJECTTYPE_FindType("WeaponObject")->ReadMapData, nullptr);
    EXPECT_EQ(OBJECTTYPE_FindType("MeshWeaponObject")->ReadMapData, nullptr);
    EXPECT_NE(OBJECTTYPE_FindType("MapObject")->ReadMapData, nullptr);
    EXPECT_EQ(OBJECTTYPE_FindType("LaserObject")->GiveItem, nullptr);
    EXPECT_NE(OBJECTTYPE_FindType("AmmoObject")->GiveItem, nullptr);
}

TEST_F(ObjectTypes, LookupIgnoresCaseBeforeAndAfterSorting)
{
    // Registering without a build leaves the table unsorted, and lookup must ignore case there
    // too.
    OBJECTTYPE_RegisterBuiltinTypes();
    EXPECT_STREQ(OBJECTTYPE_FindType("mapobject")->name, "MapObject");
    EXPECT_EQ(OBJECTTYPE_FindType("nosuchtype"), nullptr);
    // Torn down before building again, so the lookups below see the sorted table.
    OBJECTTYPE_Destruct();
    TEST_BuildTypes({});
    EXPECT_STREQ(OBJECTTYPE_FindType("mapobject")->name, "MapObject");
    EXPECT_STREQ(OBJECTTYPE_FindType("SOUNDOBJECT")->name, "SoundObject");
    EXPECT_EQ(OBJECTTYPE_FindType("nosuchtype"), nullptr);
    // The empty name matches no type.
    EXPECT_EQ(OBJECTTYPE_FindType(""), nullptr);
}

TEST_F(ObjectTypes, PlainAndEditorCameraCreation)
{
    TEST_BuildTypes({});
    CObject* object = OBJECT_CreateObject(OBJECTTYPE_FindType("Object"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, OBJECTTYPE_FindType("Object"));
    // A new plain object starts with no flags.
    EXPECT_EQ(object->flags, 0u);
    EXPECT_EQ(OBJECT_GetNumObjects(), 1);
    // Editor cameras stored in a map make no object in the game.
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_FindType("EditorCamera")), nullptr);
    // The refused camera adds nothing to the list.
    EXPECT_EQ(OBJECT_GetNumObjects(), 1);
}

TEST_F(ObjectTypes, DefinitionsInheritCallbacksDefaultsAndLists)
{
    TestMapObjectClass mapObjects;
    // Two files: Imp and ImpBrute in one, Sentinel and SentinelRed in the other; bare words like
    // walk and c.png are read like quoted strings, and spaces around the comma are allowed.
    TEST_BuildTypes({{"a.txt", "Shells : AmmoObject { }\n"
                               "Imp : MapObject\n{\n  script = \"imp.txt\"\n  giveitem = Shells, 4\n}\n"
                               "ImpBrute : Imp { giveitem = Shells , 2 }\n"},
                     {"b.txt", "Sentinel : MeshMapObject {\n"
                               "  textureoverride = \"a.png\", \"b.png\"\n"
                               "  animcallback = walk, 0.25, \"footstep\"\n}\n"
                               "SentinelRed : Sentinel { textureoverride = c.png, d.png }\n"}});
    const ObjectType* brute = OBJECTTYPE_FindType("ImpBrute");
    ASSERT_NE(brute, nullptr);
    EXPECT_EQ(ParentChain("ImpBrute"), "ImpBrute > Imp > MapObject > Object");
    EXPECT_EQ(brute->builtIn, 0);
    // ImpBrute names no script, so Imp's is inherited.
    EXPECT_STREQ(brute->script, "imp.txt");
    // giveitem appends to the parent's list instead of replacing it: Imp's Shells 4 comes first,
    // then ImpBrute's Shells 2.
    ASSERT_EQ(brute->giveItems.size(), 2u);
    EXPECT_STREQ(brute->giveItems[0].name, "Shells");
    EXPECT_EQ(brute->giveItems[0].value, 4);
    EXPECT_EQ(brute->giveItems[1].value, 2);
    // The child's entry leaves Imp's own list untouched.
    EXPECT_EQ(OBJECTTYPE_FindType("Imp")->giveItems.size(), 1u);
    // Callbacks and instance size come from the parent: an ImpBrute is a map object.
    EXPECT_EQ(brute->instanceSize, sizeof(TestMapObject));
    CObject* object = OBJECT_CreateObject(OBJECTTYPE_FindType("impbrute"));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)));
    // Being a kind of a type follows the parent chain, not the items a type gives.
    EXPECT_FALSE(object->IsKindOf(OBJECTTYPE_FindType("Shells")));

    const ObjectType* red = OBJECTTYPE_FindType("SentinelRed");
    // SentinelRed's pair follows Sentinel's, so the list holds two pairs with the parent's first.
    ASSERT_EQ(red->textureOverrideSources.size(), 2u);
    EXPECT_STREQ(red->textureOverrideSources[0].name, "a.png");
    EXPECT_STREQ(red->textureOverrideReplacements[0].name, "b.png");
    EXPECT_STREQ(red->textureOverrideSources[1].name, "c.png");
    EXPECT_STREQ(red->textureOverrideReplacements[1].name, "d.png");
    // The only callback comes from Sentinel.
    ASSERT_EQ(red->animationCallbacks.size(), 1u);
    EXPECT_STREQ(red->animationCallbacks[0].animation, "walk");
    EXPECT_FLOAT_EQ(red->animationCallbacks[0].time, 0.25f);
    EXPECT_STREQ(red->animationCallbacks[0].event, "footstep");
}

TEST_F(ObjectTypes, ReplacementIsFollowedOneStepAcrossSources)
{
    // Grunt replaces Imp and Brute replaces Grunt; in the second source Fiend replaces Brute.
    TEST_BuildTypes({{"a.txt", "Imp : MapObject { }\nGrunt : MapObject replaces Imp { }\n"
                               "Brute : Grunt replaces Grunt { }\n"}},
                    {{{"mod.txt", "Fiend : MapObject replaces Brute { }\n"}}});
    ObjectType* imp = OBJECTTYPE_FindType("Imp");
    EXPECT_EQ(imp->replacement, OBJECTTYPE_FindType("Grunt"));
    // Creation follows the replacement one step only: an Imp becomes a Grunt, not a Brute or a
    // Fiend.
    EXPECT_EQ(OBJECT_CreateObject(imp)->type, OBJECTTYPE_FindType("Grunt"));
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_FindType("Grunt"))->type, OBJECTTYPE_FindType("Brute"));
    // The mod package is read after the main archives.
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_FindType("Brute"))->type, OBJECTTYPE_FindType("Fiend"));
    // Fiend ends the chain.
    EXPECT_EQ(OBJECTTYPE_FindType("Fiend")->replacement, nullptr);
}

TEST_F(ObjectTypes, FlagKeysAndAncestorKeysReachTheParsers)
{
    // A mesh class that takes "scale" and hands other keys to its ancestors,
    // and a map-object class that takes "health" and bare flags.
    static std::vector<std::string> seen;
    seen.clear();
    static const ObjectTypeClass mapClass = {[](ObjectType& type) {
        type.ParseEntry = [](ObjectType*, const char* key, const char* value, bool) {
            seen.push_back(std::string("map:") + key + "=" + value);
            // Takes health, and any key whose value is empty.
            return TEXT_EqualNoCase(key, "health") || value[0] == 0;
        };
    }, nullptr};
    static ObjectParseEntryFn meshParse = [](ObjectType* type, const char* key, const char* value, bool tryParents) {
        seen.push_back(std::string("mesh:") + key + "=" + value);
        if (TEXT_EqualNoCase(key, "scale"))
            return true;
        // Other keys go on to the ancestors only when tryParents is set; meshParse names the
        // parser to skip among them.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, meshParse);
    };
    static const ObjectTypeClass meshClass = {[](ObjectType& type) { type.ParseEntry = meshParse; }, nullptr};
    OBJECTTYPE_SetBuiltinClass("MapObject", &mapClass);
    OBJECTTYPE_SetBuiltinClass("MeshMapObject", &meshClass);
    const std::string error = TEST_BuildTypesError(
        {{"a.txt", "Statue : MeshMapObject { scale = 2 health = 5 solid }\nPlain : MapObject { glow }"}});
    // Classes are handed back right after the build, before any check runs.
    OBJECTTYPE_SetBuiltinClass("MapObject", nullptr);
    OBJECTTYPE_SetBuiltinClass("MeshMapObject", nullptr);
    EXPECT_EQ(error, "");
    // MeshMapObject shares the mesh parser and is passed over; a bare key
    // before "}" arrives with an empty value.
    const std::vector<std::string> expected = {"mesh:scale=2", "mesh:health=5", "map:health=5", "mesh:solid=",
                                               "map:solid=",   "map:glow="};
    EXPECT_EQ(seen, expected);
}

TEST_F(ObjectTypes, NamesUpToThirtyCharactersAreAccepted)
{
    // Thirty characters pass; the error table below shows that thirty-one are refused.
    const std::string name30(30, 'n');
    TEST_BuildTypes({{"a.txt", name30 + " : MapObject { }"}});
    EXPECT_NE(OBJECTTYPE_FindType(name30.c_str()), nullptr);
}

TEST_F(ObjectTypes, TheFirstOfTwoTypesWithOneNameIsTheOneFound)
{
    // Many definitions so that the sort is a real one: the later "Imp" names
    // the earlier as its parent and must never become its own ancestor.
    std::string text = "Imp : MapObject { }\nImp : Imp { script = second.txt }\n";
    // Each filler sits between Imp definitions, so the sort has many equal names to reorder.
    for (int i = 0; i < 64; ++i)
        text += "Filler" + std::to_string(i) + " : Imp { }\nImp : Imp { }\n";
    TEST_BuildTypes({{"a.txt", text}});
    const ObjectType* imp = OBJECTTYPE_FindType("Imp");
    // The first Imp, which has no script, is found, not a later one such as the one with
    // second.txt.
    EXPECT_STREQ(imp->script, "");
    EXPECT_EQ(imp->parent, OBJECTTYPE_FindType("MapObject"));
    // The fillers resolve their parent to the first Imp as well.
    EXPECT_EQ(ParentChain("Filler63"), "Filler63 > Imp > MapObject > Object");
}

// One objectdef text and the exact message that building it must raise.
struct BadDefinition {
    const char* text;
    const char* error;
};

// What a failing case shows of itself.
void PrintTo(const BadDefinition& d, std::ostream* out)
{
    *out << "objectdef " << TEST_Quoted(d.text) << " expects " << TEST_Quoted(d.error, 200);
}

class ObjectDefErrors : public ObjectTypes, public testing::WithParamInterface<BadDefinition> {};

TEST_P(ObjectDefErrors, AreFatal)
{
    // The whole message is compared, including any text after its first line.
    EXPECT_EQ(TEST_BuildTypesError({{"bad.txt", GetParam().text}}), GetParam().error);
}

// Cases: two replacements of one type, replacements between types with different builtin roots, a
// parent defined later in the file, an unknown replaced type, keys the class does not take, a
// 31-character name, syntax errors in lists and headers, and end of file inside a definition.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectDefErrors,
    testing::Values(
        BadDefinition{"Imp : MapObject { }\nGrunt : MapObject replaces Imp { }\nBrute : MapObject replaces Imp { }",
                      "objecttype_ParseObjectType: Type \"Imp\" already has a replacement!"},
        BadDefinition{"Imp : MeshMapObject { }\nGrunt : MapObject replaces Imp { }",
                      "objecttype_CheckReplacements: Type \"Grunt\" cannot replace \"Imp\" because they are inherited "
                      "from fundamentally different types (\"MapObject\" and \"MeshMapObject\")!"},
        BadDefinition{"Rifle : WeaponObject replaces MapObject { }",
                      "objecttype_CheckReplacements: Type \"Rifle\" cannot replace \"MapObject\" because they are "
                      "inherited from fundamentally different types (\"WeaponObject\" and \"MapObject\")!"},
        BadDefinition{"A : B { }\nB : MapObject { }",
                      "objecttype_ParseObjectType: Could not inherit properties for type \"A\" from type \"B\"!"},
        BadDefinition{"Grunt : MapObject replaces Nothing { }",
                      "objecttype_ParseObjectType: Could not find type \"Nothing\" to replace by \"Grunt\"!"},
        BadDefinition{"Foo : Object { health = 5 }",
                      "objecttype_ParseObjectType: Invalid property, \"health\", for type \"Foo\"!"},
        BadDefinition{"Imp : MapObject { health = 5 }",
                      "objecttype_ParseObjectType: Invalid property, \"health\", for type \"Imp\"!"},
        BadDefinition{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde : MapObject { }",
                      "objecttype_ParseObjectType: Object name \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde\" exceeds the "
                      "maximum length (31 characters)!"},
        BadDefinition{"Imp MapObject { }",
                      "objecttype_ParseObjectType: Expected \":\" after object type definition, \"Imp\"!"},
        BadDefinition{"Imp : MapObject extends { }",
                      "objecttype_ParseObjectType: Unknown token \"extends\" for type \"Imp\"!"},
        BadDefinition{"Imp : MapObject { giveitem = Shells 4 }",
                      "objecttype_ParseRecordEntry: Expected ',' in giveitem definition for object, \"Imp\"!\n\n"
                      "Type: Imp"},
        BadDefinition{"S : MeshMapObject { textureoverride = a.png b.png }",
                      "objecttype_ParseRecordEntry: Expected ',' in textureoverride definition."},
        BadDefinition{"S : MeshMapObject { animcallback = walk, 0.5 step.wav }",
                      "objecttype_ParseRecordEntry: Expected ',' in animcallback definition."},
        BadDefinition{"Imp : MapObject { script = a.txt",
                      "objecttype_ParseObjectType: Unexpected end of file in the definition of type \"Imp\" in "
                      "\"bad.txt\"!"},
        BadDefinition{"Imp : MapObject replaces Object",
                      "objecttype_ParseObjectType: Unexpected end of file in the definition of type \"Imp\" in "
                      "\"bad.txt\"!"},
        BadDefinition{"Imp :", "objecttype_ParseObjectType: Could not inherit properties for type \"Imp\" from type "
                               "\"\"!"}),
    // Named after the message, past the reporting function's name.
    [](const testing::TestParamInfo<BadDefinition>& info) {
        // The first ": " ends the reporting function's name; a message without one is used whole.
        const char* message = strstr(info.param.error, ": ");
        return TEST_ParamName(message ? message + 2 : info.param.error, info.index);
    });

TEST_F(ObjectTypes, SampleDefinitionsLoad)
{
    std::vector<DefFile> files;
    const std::filesystem::path folder = TEST_SourceFolder() / "data/scriptdefs/objectdef";
    // Each sample file is read whole in binary mode, so its text reaches the parser unchanged.
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        // Face-action types take the keys of the script runtime's face-action
        // class, which the world alone does not have.
        if (item.path().filename() == "faceactions.txt")
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({item.path().filename().string(), text.str()});
    }
    ASSERT_FALSE(files.empty());
    // The sample's map object, corona, mesh, particle, sound, laser, wave
    // missile, item and weapon types give keys of their gameplay classes
    // (sizes, flags, texture, meshes, colours, times, amounts).
    MAPOBJECT_LendClass();
    CORONA_LendClass();
    MESHMAPOBJECT_LendClass();
    PARTICLE_LendClass();
    SOUNDOBJECT_LendClass();
    SPAWNER_LendClass();
    SENTRY_LendClass();
    WAVEMISSILE_LendClass();
    LASER_LendClass();
    DECAL_LendClass();
    ITEMS_LendClasses();
    PLAYER_LendClass();
    POWERUP_LendClass();
    WEAPONOBJECT_LendClasses();
    TEST_BuildTypes(files);
    for (const char* name : {"MapObject", "CoronaObject", "MeshMapObject", "ParticleObject", "DecalObject",
                             "SoundObject",
                             "SpawnerObject", "SentryObject", "WaveMissileObject", "LaserObject", "AmmoObject",
                             "ArmorObject", "HealthObject", "ArtifactObject", "TreasureObject", "ExtraLifeObject",
                             "Player", "Camera", "PowerupObject",
                             "WeaponObject", "MeshWeaponObject"})
        OBJECTTYPE_SetBuiltinClass(name, nullptr);
    // Inheritance, replacement and every kind of key show in the sample.
    const ObjectType* imp = OBJECTTYPE_FindType("Imp");
    ASSERT_NE(imp, nullptr);
    ASSERT_NE(imp->replacement, nullptr);
    // Imp's replacement descends from Imp and brings give-items of its own.
    EXPECT_TRUE(OBJECTTYPE_IsKindOf(imp->replacement, imp));
    EXPECT_FALSE(imp->replacement->giveItems.empty());
    const ObjectType* sentinel = OBJECTTYPE_FindType("Sentinel");
    ASSERT_NE(sentinel, nullptr);
    EXPECT_FALSE(sentinel->textureOverrideSources.empty());
    EXPECT_FALSE(sentinel->animationCallbacks.empty());
    EXPECT_STRNE(sentinel->script, "");
}
