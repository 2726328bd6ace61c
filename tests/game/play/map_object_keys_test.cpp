// The objectdef keys of map object types: what each stores in the type's
// default instance, the flag words, and the malformed values that end the
// game with a definition error.
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/text.h"
#include "game/play/map_object.h"
#include "tests/support/test_support.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A map object type of its own, fed one entry at a time: the key, its value
// and the tokens that follow the value in the file.
class MapObjectKeys : public testing::Test {
protected:
    // Builds a fresh type named Thing before each case. The tests call it again inside their
    // loops, so every entry starts from the defaults alone and nothing stored by an earlier case
    // carries over.
    void SetUp() override
    {
        TEXT_Copy(m_type.name, "Thing");
        // The trailing () zero-fills the buffer, so any field that MAPOBJECT_SetDefaults leaves
        // alone reads as zero. The website and editorcategory cases rely on this when they check
        // that health is still 0.
        m_type.defaultInstance.reset(new uint8_t[sizeof(CMapObject)]());
        m_type.instanceSize = sizeof(CMapObject);
        MAPOBJECT_SetDefaults(m_type);
    }
    // Closes the parser file opened by the last Parse, so no open text leaks into the next test.
    void TearDown() override { PARSER_CloseFile(); }

    // Takes the entry and answers whether it was taken; rest is what the
    // tokenizer reads after the value, and left what it still holds.
    bool Parse(const char* key, const char* value, const std::string& rest = "", std::string* left = nullptr)
    {
        // The memory file holds only what follows the value. The key and value go straight to
        // MAPOBJECT_ParseEntry, and any further tokens it needs are pulled from this opened file.
        CMemoryFile text;
        text.Write(rest.data(), int32_t(rest.size()));
        PARSER_OpenFile("test.txt", text);
        const bool taken = MAPOBJECT_ParseEntry(&m_type, key, value, true);
        // Whatever the entry did not consume is drained and joined with single spaces. For
        // example, speed with rest "1, 2.5, -3 } next" should leave exactly "next".
        if (left) {
            left->clear();
            while (PARSER_NextToken())
                *left += std::string(left->empty() ? "" : " ") + PARSER_GetToken();
        }
        return taken;
    }
    // The fatal error of an entry, "" when it was taken.
    std::string Error(const char* key, const char* value, const std::string& rest = "")
    {
        // The catcher stays alive across the parse so that a fatal error arrives below as a
        // FatalErrorThrown.
        FatalErrorCatcher catcher;
        try {
            Parse(key, value, rest);
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "";
    }
    // Views the zeroed default instance as the defaults record. It is only valid after SetUp has
    // allocated the buffer.
    MapObjectDefaults& D() { return *reinterpret_cast<MapObjectDefaults*>(m_type.defaultInstance.get()); }

    ObjectType m_type;
};

TEST_F(MapObjectKeys, EachKeyStoresItsValueInItsUnit)
{
    struct Case {
        const char* key;
        const char* value;
        const char* rest;
        std::function<bool(MapObjectDefaults&)> stored;
    } cases[] = {
        {"radius", "1.5", "", [](MapObjectDefaults& d) { return d.radius == 98304; }},
        {"HEIGHT", "40", "", [](MapObjectDefaults& d) { return d.height == 40 << 16; }},
        {"speed", "{", "1, 2.5, -3 }",
         [](MapObjectDefaults& d) { return d.speed[0] == 65536 && d.speed[1] == 163840 && d.speed[2] == -196608; }},
        {"attackrange", "512", "", [](MapObjectDefaults& d) { return d.attackRange == 512 << 16; }},
        {"meleerange", "0.25", "", [](MapObjectDefaults& d) { return d.meleeRange == 16384; }},
        {"health", "40", "", [](MapObjectDefaults& d) { return d.health == 40; }},
        {"criticalhealth", "-3", "", [](MapObjectDefaults& d) { return d.criticalHealth == -3; }},
        {"gibhealth", "-20", "", [](MapObjectDefaults& d) { return d.gibHealth == -20; }},
        {"stunchance", "7", "", [](MapObjectDefaults& d) { return d.stunChance == 7; }},
        {"projectile", "GruntBolt", "", [](MapObjectDefaults& d) { return strcmp(d.projectile, "GruntBolt") == 0; }},
        {"projectileheight", "10.5", "", [](MapObjectDefaults& d) { return d.projectileHeight == 688128; }},
        {"numprojectiles", "3", "", [](MapObjectDefaults& d) { return d.projectileCount == 3; }},
        {"spreadangle", "12.5", "", [](MapObjectDefaults& d) { return d.spreadAngle == 12.5f; }},
        {"displayname", "Grunt", "", [](MapObjectDefaults& d) { return strcmp(d.displayName, "Grunt") == 0; }},
        {"damage", "{", "5,6,7 }", [](MapObjectDefaults& d) { return d.damage[0] == 5 && d.damage[2] == 7; }},
        {"knockback", "3", "", [](MapObjectDefaults& d) { return d.knockback == 12288; }},
        {"decal", "Scorch", "", [](MapObjectDefaults& d) { return strcmp(d.decal, "Scorch") == 0; }},
        {"hitdecal", "Blood", "", [](MapObjectDefaults& d) { return strcmp(d.hitDecal, "Blood") == 0; }},
        {"pickupmessage", "A thing!", "", [](MapObjectDefaults& d) { return strcmp(d.pickupMessage, "A thing!") == 0; }},
        {"pickupsound", "pick.wav", "", [](MapObjectDefaults& d) { return strcmp(d.pickupSound, "pick.wav") == 0; }},
        {"pointreward", "100", "", [](MapObjectDefaults& d) { return d.pointReward == 100; }},
        {"mass", "2.5", "", [](MapObjectDefaults& d) { return d.mass == 2.5f; }},
        {"dynamiclightcolor", "{", "255, 0, 51 }",
         [](MapObjectDefaults& d) {
             // Colour components are divided by 255: 255 gives 1.0, 0 gives 0.0, and 51 gives 0.2.
             // The last is compared with a tolerance because 0.2 is not exact in float.
             return d.dynamicLightColor[0] == 1.0f && d.dynamicLightColor[1] == 0.0f &&
                    std::fabs(d.dynamicLightColor[2] - 0.2f) < 1e-6f;
         }},
        // Read for the editor or not at all: taken, nothing stored.
        {"website", "http://example.com", "", [](MapObjectDefaults& d) { return d.health == 0; }},
        {"editorcategory", "Monsters", "", [](MapObjectDefaults& d) { return d.health == 0; }},
    };
    for (const Case& c : cases) {
        // Resets the type so that each case's lambda sees only the value its own entry stored.
        SetUp();
        std::string left;
        // Appending " next" checks that the entry read exactly its own tokens, such as a closing
        // brace, and no more.
        EXPECT_TRUE(Parse(c.key, c.value, std::string(c.rest) + " next", &left)) << c.key;
        EXPECT_TRUE(c.stored(D())) << c.key;
        EXPECT_EQ(left, "next") << c.key;
    }
    // The script and the give items go into the type record.
    EXPECT_TRUE(Parse("script", "grunt.txt"));
    // These checks run on the type left by the last loop case. The script and giveitem entries
    // fill fields of the type record, not the defaults.
    EXPECT_STREQ(m_type.script, "grunt.txt");
    // The value is the item name, and the tokenizer supplies ", 4", the comma and the count.
    EXPECT_TRUE(Parse("giveitem", "Shells", ", 4"));
    ASSERT_EQ(m_type.giveItems.size(), 1u);
    EXPECT_STREQ(m_type.giveItems[0].name, "Shells");
    EXPECT_EQ(m_type.giveItems[0].value, 4);
    // The editor's colour takes the two numbers after its value.
    std::string left;
    // Here the value 200 is the first of three components; the entry reads 60 and 40 itself and
    // leaves "next".
    EXPECT_TRUE(Parse("editorcolor", "200", "60 40 next", &left));
    EXPECT_EQ(left, "next");
    // A key that no map object knows is left for the definition's error.
    EXPECT_FALSE(Parse("colour", "1"));
    // The defaults of a new type: radius 8, height 16, mass 1.
    SetUp();
    // 8 << 16 is 524288, a radius of 8 in 16.16 fixed point.
    EXPECT_EQ(D().radius, 8 << 16);
    EXPECT_EQ(D().height, 16 << 16);
    EXPECT_EQ(D().mass, 1.0f);
}

// A flag entry has the key "+" or "-" and an empty value; the flag name itself is read from the
// tokenizer.
TEST_F(MapObjectKeys, PlusSetsAndMinusClearsEachFlagOfBothWords)
{
    const struct {
        const char* name;
        int word;
        uint32_t bit;
    } flags[] = {{"nogravity", 0, 0x1},          {"nocollision", 0, 0x2},        {"nofriction", 0, 0x4},
                 {"pickupitem", 0, 0x8},         {"nocollisionagainst", 0, 0x10}, {"noslopeclimb", 0, 0x20},
                 {"nostairclimb", 0, 0x40},      {"ismonster", 0, 0x80},         {"ismissile", 0, 0x100},
                 {"nofreeze", 0, 0x200},         {"immunetomonsters", 0, 0x400}, {"immunetodamage", 0, 0x800},
                 {"immunetoenvironment", 0, 0x1000}, {"immunetodeath", 0, 0x2000}, {"nothingcollision", 0, 0x4000},
                 {"isminiboss", 0, 0x8000},      {"isboss", 0, 0x10000},         {"noslidemovement", 0, 0x80000},
                 {"noscorebonus", 0, 0x100000},  {"nothrust", 0, 0x200000},      {"istreasure", 0, 0x400000},
                 {"doripping", 0, 0x1000000},    {"notarget", 0, 0x2000000},     {"noaimlock", 0, 0x4000000},
                 {"hidelifebar", 0, 0x8000000},  {"bouncecollision", 0, 0x10000000}, {"bloom", 1, 0x4},
                 {"nodynamiclighting", 1, 0x8},  {"nodynamicshadow", 1, 0x10},   {"noceloutline", 1, 0x20},
                 {"noautoscale", 1, 0x40},       {"nodamageblink", 1, 0x80},     {"nopitch", 1, 0x100},
                 {"fixzfighting", 1, 0x200},     {"bloodsplatter", 1, 0x400},    {"usesourcetextureoverrides", 1, 0x800},
                 {"billboardyaxis", 1, 0x1000}};
    // The table must keep 37 entries, or this stops the build.
    static_assert(sizeof(flags) / sizeof(flags[0]) == 37, "every flag key");
    for (const auto& flag : flags) {
        std::string left;
        const std::string name = std::string(flag.name) + " next";
        ASSERT_TRUE(Parse("+", "", name, &left)) << flag.name;
        EXPECT_EQ(left, "next");
        // A reference, so the word is read after each Parse. Because "-" clears the flag before
        // the next one is set, each check should see that single bit alone. A clear that failed
        // would make the later flags fail as well.
        uint32_t& word = flag.word ? D().flags2 : D().flags;
        EXPECT_EQ(word, flag.bit) << flag.name;
        ASSERT_TRUE(Parse("-", "", name, &left)) << flag.name;
        EXPECT_EQ(word, 0u) << flag.name;
    }
    // A name that is no flag is not taken, and stays for the next entry.
    std::string left;
    // An unknown name is not consumed, so "nogravitas" is still in the tokenizer for the next
    // entry.
    EXPECT_FALSE(Parse("+", "", "nogravitas", &left));
    EXPECT_EQ(left, "nogravitas");
}

// Each message is compared in full. Most end with the blank line and "Type: Thing"; the three
// dynamiclightcolor messages are expected without that ending.
TEST_F(MapObjectKeys, MalformedValuesEndTheGameNamingKeyAndType)
{
    const struct {
        const char* key;
        const char* value;
        const char* rest;
        const char* error;
    } cases[] = {
        {"speed", "1", "", "CMapObject::ParseEntry: Expected '{' in \"speed\" definition.\n\nType: Thing"},
        {"speed", "{", "1 2", "CMapObject::ParseEntry: Expected ',' in \"speed\" definition.\n\nType: Thing"},
        {"damage", "{", "1, 2, 3 ]", "CMapObject::ParseEntry: Expected '}' in \"damage\" definition.\n\nType: Thing"},
        {"dynamiclightcolor", "255", "", "CMapObject::ParseEntry: Expected '{' in \"dynamiclightcolor\" definition."},
        {"dynamiclightcolor", "{", "1, 2 3", "CMapObject::ParseEntry: Expected ',' in \"dynamiclightcolor\" definition."},
        {"dynamiclightcolor", "{", "1, 2, 3", "CMapObject::ParseEntry: Expected '}' in \"dynamiclightcolor\" definition."},
        {"giveitem", "Shells", "4",
         "CMapObject::ParseEntry: Expected ',' in giveitem definition for object, \"Thing\"!\n\nType: Thing"},
        // Type names that do not fit their field.
        {"decal", "ScorchMarkOfAVeryLongNameIndeed1", "",
         "CMapObject::ParseEntry: The decal \"ScorchMarkOfAVeryLongNameIndeed1\" is longer than 31 characters!\n\n"
         "Type: Thing"},
        {"hitdecal", "BloodSplatterOfAVeryLongNameNow!", "",
         "CMapObject::ParseEntry: The hitdecal \"BloodSplatterOfAVeryLongNameNow!\" is longer than 31 characters!\n\n"
         "Type: Thing"},
    };
    // Error returns the empty string when the entry was taken, so any case that parsed would fail
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(Error(c.key, c.value, c.rest), c.error) << c.key << " " << c.rest;
    // A name of 31 characters fits.
    EXPECT_EQ(Error("decal", "ScorchMarkOfAVeryLongNameIndeed"), "");
    EXPECT_STREQ(D().decal, "ScorchMarkOfAVeryLongNameIndeed");
    // The event of an animation callback is a name of 31 characters at most.
    FatalErrorCatcher catcher;
    CMemoryFile text;
    // The tokens that follow the animation name "walk" are a comma, 0.5, a comma and a
    // 32-character event name, one over the limit.
    const std::string rest = ", 0.5, FootstepOfTheLeftHindLegNumber32";
    text.Write(rest.data(), int32_t(rest.size()));
    PARSER_OpenFile("test.txt", text);
    try {
        OBJECTTYPE_ParseAnimCallback("CMeshMapObject::ParseEntry", &m_type, "walk");
        ADD_FAILURE() << "taken";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CMeshMapObject::ParseEntry: The animcallback event \"FootstepOfTheLeftHindLegNumber32\" "
                                   "is longer than 31 characters!\n\nType: Thing");
    }
}

} // namespace
