// The content tables read from their definition files: the one reader's
// clear keywords, unknown keys and messages for all seven kinds, the
// values each kind keeps, crosshair selection, the kill chain and kill
// combo ranks with their rewards and finisher times.
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/skill.h"
#include "core/texture.h"
#include "game/play/content_tables.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Groups a kind's definition folder with its construct, destruct and count functions, so one test
// can loop over all seven kinds.
struct TableKind {
    const char* folder;
    void (*construct)();
    void (*destruct)();
    int32_t (*count)();
};

// Counts only levels from -10 to 10 that have a finisher; the tests use levels inside that range.
int32_t ChainFinisherCount()
{
    int32_t count = 0;
    for (int32_t level = -10; level <= 10; ++level)
        count += CHAINFINISHER_FindChainFinisher(level) ? 1 : 0;
    return count;
}

// Counts the letters a to z whose color is nonzero; an undefined letter gives 0, as the colour
// code test shows.
int32_t ColorCodeCount()
{
    int32_t count = 0;
    for (char c = 'a'; c <= 'z'; ++c)
        count += COLORCODE_GetColor(c) ? 1 : 0;
    return count;
}

// Counts chain lengths from 0 to 10 that fall in some rank, not the number of ranks. Two ranks
// covering the same lengths count as the lengths they cover.
int32_t KillChainCount()
{
    int32_t count = 0;
    for (uint32_t length = 0; length <= 10; ++length)
        count += KILLCHAIN_FindRank(length) ? 1 : 0;
    return count;
}

// Counts combo lengths from 0 to 10 that fall in some rank, in the same way as KillChainCount.
int32_t KillComboCount()
{
    int32_t count = 0;
    for (uint32_t length = 0; length <= 10; ++length)
        count += KILLCOMBO_FindRank(length) ? 1 : 0;
    return count;
}

// Only these four base names are probed, which is enough for the records the tests write.
int32_t ExtraTextureCount()
{
    int32_t count = 0;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        count += EXTRATEXTURE_FindExtraTexture(name) ? 1 : 0;
    return count;
}

const TableKind kChainFinishers = {"chainfinisherdef", CHAINFINISHER_Construct, CHAINFINISHER_Destruct,
                                   ChainFinisherCount};
const TableKind kColorCodes = {"colorcodedef", COLORCODE_Construct, COLORCODE_Destruct, ColorCodeCount};
const TableKind kCrosshairs = {"crosshairdef", CROSSHAIR_Construct, CROSSHAIR_Destruct, CROSSHAIR_GetNumCrosshairs};
const TableKind kEpisodes = {"episodedef", EPISODE_Construct, EPISODE_Destruct, EPISODE_GetNumEpisodes};
const TableKind kExtraTextures = {"extratexturedef", EXTRATEXTURE_Construct, EXTRATEXTURE_Destruct,
                                  ExtraTextureCount};
const TableKind kKillChains = {"killchaindef", KILLCHAIN_Construct, KILLCHAIN_Destruct, KillChainCount};
const TableKind kKillCombos = {"killcombodef", KILLCOMBO_Construct, KILLCOMBO_Destruct, KillComboCount};

// Tears down all seven tables, so records from one mount do not carry over into the next.
void DestructAll()
{
    for (const TableKind* kind :
         {&kChainFinishers, &kColorCodes, &kCrosshairs, &kEpisodes, &kExtraTextures, &kKillChains, &kKillCombos})
        kind->destruct();
}

class ContentTables : public testing::Test {
protected:
    void TearDown() override
    {
        DestructAll();
        // The crosshair variable and the skill are globals. Their defaults are restored so that
        // the next test's crosshair choice and finisher times start from the same state.
        hud_crosshair.SetValueString("Cross 1");
        gm_skill.SetValue(0);
        SKILL_Destruct();
        m_game.reset();
        TEXTURE_FreeAllTextures();
        RENDERER_Destruct();
    }

    // Mounts the files (and the pictures, loaded as category 0 textures).
    void Mount(const std::vector<ZipMember>& files, const std::vector<std::string>& pictures = {})
    {
        // Tables are destroyed and the old game is released before the new one is mounted, so a
        // second Mount in a test starts from nothing.
        DestructAll();
        m_game.reset();
        std::vector<ZipMember> graphics;
        for (const std::string& picture : pictures)
            graphics.push_back({"graphics/precache/" + picture, "x"});
        m_game = std::make_unique<MountedGame>(files, graphics);
        if (!pictures.empty()) {
            TEST_InstallFakeRenderer();
            TEXTURE_PrecacheTextures();
        }
    }

    // The fatal message of reading the one file of a kind ("" for none).
    std::string Error(const TableKind& kind, const std::string& text)
    {
        Mount({{std::string(kind.folder) + "/bad.txt", text}});
        try {
            // Any fatal error during construction is caught and its message returned. A clean read
            // returns "".
            kind.construct();
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "";
    }

    FatalErrorCatcher m_catcher;
    std::unique_ptr<MountedGame> m_game;
};

} // namespace

TEST_F(ContentTables, EveryKindReportsAMissingEqualsAndAnUnknownPropertyWithItsOwnWords)
{
    const struct {
        const TableKind* kind;
        const char* key;
        const char* function;
        const char* words;
    } kinds[] = {
        {&kChainFinishers, "level", "chainfinisher_ParseChainFinisher", "chain finisher"},
        {&kColorCodes, "char", "colorcode_ParseColorCode", "color code"},
        {&kCrosshairs, "name", "crosshair_ParseCrosshair", "crosshair"},
        {&kEpisodes, "startmap", "episode_ParseEpisode", "episode"},
        {&kExtraTextures, "basetexture", "extratexture_ParseExtraTextures", "extra texture"},
        {&kKillChains, "rank", "killchain_ParseKillChainRank", "kill chain"},
        {&kKillCombos, "rank", "killcombo_ParseKillComboRank", "kill combo"},
    };
    for (const auto& k : kinds) {
        const std::string function = k.function, words = k.words, key = k.key;
        // The leading label word is skipped. A key followed by a value with no "=" is reported
        // with the kind's function name, its words, the key and the file name.
        EXPECT_EQ(Error(*k.kind, "label { " + key + " \"x\" }"),
                  function + ": Missing \"=\" in " + words + " definition for property \"" + key +
                      "\" in file \"bad.txt\"!\n");
        EXPECT_EQ(Error(*k.kind, "{ colour = 1 }"),
                  function + ": Unknown property \"colour\" in " + words + " definition in file \"bad.txt\"!\n");
        // A property name is kept to 31 characters.
        EXPECT_EQ(Error(*k.kind, "{ " + std::string(40, 'k') + " = 1 }"),
                  function + ": Unknown property \"" + std::string(31, 'k') + "\" in " + words +
                      " definition in file \"bad.txt\"!\n");
        // An empty file and a file of labels only read nothing.
        EXPECT_EQ(Error(*k.kind, ""), "");
        // The last file read was empty, so the table must be empty afterwards.
        EXPECT_EQ(k.kind->count(), 0);
    }
}

TEST_F(ContentTables, TheValueErrorsOfColourCodesAndKillRanks)
{
    // Several rules are checked here. A char must be one character, and a digit has its own
    // message. A blendcolor must be three numbers in braces separated by commas. The
    // rewardmultiplier flag accepts only true, false, 1 or 0, so 2 is refused even though 1 is
    // accepted. A finisherlevel holds exactly three values, and a fourth is reported as a missing
    // '}'. These value messages carry no file name or newline, unlike the unknown-property
    // message.
    const struct {
        const TableKind* kind;
        const char* text;
        const char* message;
    } cases[] = {
        {&kColorCodes, "{ char = ab }", "colorcode_ParseColorCode: \"char\" value \"ab\" is not a character!"},
        {&kColorCodes, "{ char = \"\" }", "colorcode_ParseColorCode: \"char\" value \"\" is not a character!"},
        {&kColorCodes, "{ char = 1 }", "colorcode_ParseColorCode: Invalid \"char\" value \"1\"!"},
        {&kColorCodes, "{ blendcolor = 1, 2, 3 }", "colorcode_ParseColorCode: Expected '{' in \"blendcolor\" definition."},
        {&kColorCodes, "{ blendcolor = { 1 2, 3 } }",
         "colorcode_ParseColorCode: Expected ',' in \"blendcolor\" definition."},
        {&kColorCodes, "{ blendcolor = { 1, 2, 3 ", "colorcode_ParseColorCode: Expected '}' in \"blendcolor\" definition."},
        {&kKillChains, "{ rewardmultiplier = yes }",
         "killchain_ParseKillChainRank: Expected 'true', 'false', '1', or '0' in \"rewardmultiplier\" definition."},
        {&kKillCombos, "{ rewardmultiplier = 2 }",
         "killcombo_ParseKillComboRank: Expected 'true', 'false', '1', or '0' in \"rewardmultiplier\" definition."},
        {&kKillChains, "{ finisherlevel = 4 }", "killchain_ParseKillChainRank: Expected '{' in \"finisherlevel\" definition."},
        {&kKillChains, "{ finisherlevel = { 4 3, 2 } }",
         "killchain_ParseKillChainRank: Expected ',' in \"finisherlevel\" definition."},
        {&kKillChains, "{ finisherlevel = { 4, 3, 2, 1 } }",
         "killchain_ParseKillChainRank: Expected '}' in \"finisherlevel\" definition."},
        // Kill combos have no finisher times.
        {&kKillCombos, "{ finisherlevel = { 4, 3, 2 } }",
         "killcombo_ParseKillComboRank: Unknown property \"finisherlevel\" in kill combo definition in file "
         "\"bad.txt\"!\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error(*c.kind, c.text), c.message) << c.text;
}

TEST_F(ContentTables, AClearKeywordEmptiesWhatWasReadBeforeAndKeepsWhatFollows)
{
    const struct {
        const TableKind* kind;
        const char* clear;
        const char* first;  // a record before the clear keyword
        const char* second; // one after it, in the same file
    } kinds[] = {
        {&kChainFinishers, "clearchainfinishers", "{ level = 1 }", "{ level = 2 }"},
        {&kColorCodes, "ClearColorCodes", "{ char = a }", "{ char = b }"},
        {&kCrosshairs, "clearcrosshairs", "{ name = \"A\" }", "{ name = \"B\" }"},
        {&kEpisodes, "CLEAREPISODES", "{ name = \"A\" }", "{ name = \"B\" }"},
        {&kExtraTextures, "clearextratextures", "{ basetexture = a.png }", "{ basetexture = b.png }"},
        {&kKillChains, "clearkillchains", "{ startrange = 1 endrange = 1 }", "{ startrange = 2 endrange = 2 }"},
        {&kKillCombos, "clearkillcombos", "{ startrange = 1 endrange = 1 }", "{ startrange = 2 endrange = 2 }"},
    };
    for (const auto& k : kinds) {
        const std::string folder = k.kind->folder;
        // a.txt holds two copies of the first record. b.txt holds a label, the clear keyword and
        // then the second record. A count of 1 shows that a.txt is read before b.txt, that the
        // clear drops everything read so far, and that the keyword is matched whatever its case.
        Mount({{folder + "/a.txt", std::string(k.first) + " " + k.first},
               {folder + "/b.txt", std::string("label ") + k.clear + " " + k.second}});
        k.kind->construct();
        EXPECT_EQ(k.kind->count(), 1) << folder;
        // Without a clear, the two distinct records are both kept, so the count of 1 above came
        // from the clear.
        Mount({{folder + "/a.txt", std::string(k.first) + " " + k.second}});
        k.kind->construct();
        EXPECT_EQ(k.kind->count(), 2) << folder;
    }
}

TEST_F(ContentTables, ChainFinishersAndColourCodesKeepTheirValues)
{
    Mount({{"chainfinisherdef/f.txt", "{ level = 3 damagemultiplier = 2.5 graphic = \"fin.png\" bonus = 500\n"
                                      "  combobonusmultiplier = 1.5 }\n"
                                      "{ level = 3 bonus = 1 }\n"
                                      "{ level = 4 combobonusgraphic = \"combo.png\" graphic = \"missing.png\"\n"
                                      "  weaponbonerotationmultiplier = 3 }\n"},
           {"colorcodedef/c.txt", "{ char = Q blendcolor = { 300, 128, -1 } }\n{ char = q blendcolor = { 1, 2, 3 } }\n"
                                  "{ blendcolor = { 1, 1, 1 } }\n"}},
          {"fin.png", "combo.png"});
    CHAINFINISHER_Construct();
    COLORCODE_Construct();
    const ChainFinisher* three = CHAINFINISHER_FindChainFinisher(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->bonus, 500); // the first of a level counts
    EXPECT_FLOAT_EQ(three->damageMultiplier, 2.5f);
    EXPECT_FLOAT_EQ(three->comboBonusMultiplier, 1.5f);
    // Only weaponbonerotationmultiplier is left unset for level 3, and it defaults to 1.0.
    EXPECT_FLOAT_EQ(three->weaponBoneRotationMultiplier, 1.0f);
    ASSERT_NE(three->graphic, nullptr);
    EXPECT_STREQ(three->graphic->name, "fin.png");
    EXPECT_EQ(three->comboBonusGraphic, nullptr);
    const ChainFinisher* four = CHAINFINISHER_FindChainFinisher(4);
    EXPECT_EQ(four->graphic, nullptr); // no such texture
    EXPECT_STREQ(four->comboBonusGraphic->name, "combo.png");
    EXPECT_FLOAT_EQ(four->weaponBoneRotationMultiplier, 3.0f);
    EXPECT_EQ(CHAINFINISHER_FindChainFinisher(5), nullptr);
    EXPECT_FLOAT_EQ(CHAINFINISHER_GetDamageMultiplier(3), 2.5f);
    // A level with no finisher gives a damage multiplier of 1.0, so it leaves damage unchanged.
    EXPECT_FLOAT_EQ(CHAINFINISHER_GetDamageMultiplier(5), 1.0f);

    // "Q" is stored as "q"; each channel keeps its low byte.
    EXPECT_EQ(COLORCODE_GetColor('q'), 0xFF2C80FFu);
    EXPECT_EQ(COLORCODE_GetColor('Q'), 0xFF2C80FFu);
    // Undefined: 0, not the default white.
    EXPECT_EQ(COLORCODE_GetColor('z'), 0u);
}

TEST_F(ContentTables, CrosshairsAreChosenByNameAndTheVariableAtStartUp)
{
    const std::string crosshairs = "{ name = \"Cross 1\" graphic = \"a.png\" }\n"
                                   "{ name = \"Dot\" graphic = \"b.png\" }\n"
                                   "{ name = \"dot\" graphic = \"a.png\" }\n";
    hud_crosshair.SetValueString("DOT");
    // The variable is set before construction, because the crosshair is chosen while the table is
    // built.
    Mount({{"crosshairdef/c.txt", crosshairs}}, {"a.png", "b.png"});
    CROSSHAIR_Construct();
    ASSERT_EQ(CROSSHAIR_GetNumCrosshairs(), 3);
    ASSERT_NE(CROSSHAIR_GetCrosshair(), nullptr);
    // Two of one name: the first.
    EXPECT_EQ(CROSSHAIR_GetCrosshair(), CROSSHAIR_GetCrosshairByIndex(1));
    EXPECT_STREQ(CROSSHAIR_GetCrosshair()->graphic->name, "b.png");
    // Lookup by name also ignores case. "None" names no entry, so it gives -1.
    EXPECT_EQ(CROSSHAIR_FindCrosshairIndex("cross 1"), 0);
    EXPECT_EQ(CROSSHAIR_FindCrosshairIndex("None"), -1);
    for (const char* none : {"None", "Unknown"}) {
        // Setting a name that is not in the table, or nullptr, clears the choice instead of
        // keeping the previous one.
        CROSSHAIR_SetCrosshair(none);
        EXPECT_EQ(CROSSHAIR_GetCrosshair(), nullptr) << none;
    }
    CROSSHAIR_SetCrosshair("Cross 1");
    EXPECT_EQ(CROSSHAIR_GetCrosshair(), CROSSHAIR_GetCrosshairByIndex(0));
    CROSSHAIR_SetCrosshair(nullptr);
    EXPECT_EQ(CROSSHAIR_GetCrosshair(), nullptr);
    // An index of -1 or any index from the count upward gives nullptr.
    for (int32_t outside : {-1, 3, 1000})
        EXPECT_EQ(CROSSHAIR_GetCrosshairByIndex(outside), nullptr) << outside;

    // The default variable names "Cross 1".
    hud_crosshair.SetValueString("Cross 1");
    CROSSHAIR_Destruct();
    CROSSHAIR_Construct();
    EXPECT_STREQ(CROSSHAIR_GetCrosshair()->name, "Cross 1");
}

TEST_F(ContentTables, EpisodesAndExtraTexturesKeepTheirTexts)
{
    const std::string longMap(40, 'm');
    Mount({{"episodedef/e.txt", "{ name = \"First\" description = \"The first.\" startmap = \"E1L1.map\" }\n"
                                "{ startmap = \"" + longMap + "\" }\n"},
           {"extratexturedef/x.txt", "{ basetexture = \"Wall.png\" bumpmaptexture = \"wall_bump.png\"\n"
                                     "  extratexture7 = \"wall_7.png\" }\n"
                                     "{ bloommaptexture = \"orphan_bloom.png\" }\n"}});
    EPISODE_Construct();
    EXTRATEXTURE_Construct();
    ASSERT_EQ(EPISODE_GetNumEpisodes(), 2);
    EXPECT_STREQ(EPISODE_GetName(0), "First");
    EXPECT_STREQ(EPISODE_GetDescription(0), "The first.");
    EXPECT_STREQ(EPISODE_GetStartMap(0), "E1L1.map");
    // The 40-character map name is cut to its first 31 characters.
    EXPECT_EQ(EPISODE_GetStartMap(1), longMap.substr(0, 31));
    // A record with no name gives an empty string, not nullptr; only out-of-range indexes give
    // nullptr.
    EXPECT_STREQ(EPISODE_GetName(1), "");
    for (int32_t outside : {-1, 2}) {
        EXPECT_EQ(EPISODE_GetName(outside), nullptr);
        EXPECT_EQ(EPISODE_GetDescription(outside), nullptr);
        EXPECT_EQ(EPISODE_GetStartMap(outside), nullptr);
    }

    const char* extras[TEXTURE_NUM_EXTRAS] = {};
    // The base name is matched without regard to case. Slots the record does not set come back as
    // empty strings.
    ASSERT_TRUE(EXTRATEXTURE_GetExtras("WALL.PNG", extras));
    EXPECT_STREQ(extras[0], "");
    EXPECT_STREQ(extras[2], "wall_bump.png");
    EXPECT_STREQ(extras[5], "wall_7.png");
    // An unknown base name returns false.
    EXPECT_FALSE(EXTRATEXTURE_GetExtras("floor.png", extras));
    // A record without a base texture is found only by the empty name.
    ASSERT_NE(EXTRATEXTURE_FindExtraTexture(""), nullptr);
    // The bloom map lands in slot 1 of the record's names.
    EXPECT_STREQ(EXTRATEXTURE_FindExtraTexture("")->names[1], "orphan_bloom.png");
}

TEST_F(ContentTables, KillChainRanksRewardsGraphicsAndFinisherTimes)
{
    Mount({{"killchaindef/a.txt", "{ rank = \"Triple\" startrange = 3 endrange = 5 reward = 300 graphic = \"t.png\"\n"
                                  "  finisherlevel = { 4, 3, 2.5 } }\n"
                                  "{ rank = \"Shadowed\" startrange = 5 endrange = 6 reward = 999 }\n"
                                  "{ rank = \"ARankNameTooLong\" startrange = 7 endrange = 100 reward = 100\n"
                                  "  rewardmultiplier = TRUE rewardoffset = 2 sound = \"chain16.wav\" }\n"},
           {"killcombodef/a.txt", "{ rank = \"Double\" startrange = 2 endrange = 2 reward = 200 }\n"
                                  "{ rank = \"Multi\" startrange = 3 endrange = 99 reward = 50 rewardmultiplier = 1 }\n"},
           {"chainfinisherdef/a.txt", "{ level = 2 combobonusmultiplier = 2.5 }\n"},
           {"skilldef/s.txt", "{ name = \"Easy\" description = \"E.\" }\n"
                              "{ name = \"Hard\" description = \"H.\" + hardfinisherlevel }\n"
                              "{ name = \"Worst\" description = \"W.\" + veryhardfinisherlevel + hardfinisherlevel }\n"}},
          {"killchain.png", "killcombo.png", "t.png"});
    SKILL_Construct();
    KILLCHAIN_Construct();
    KILLCOMBO_Construct();
    CHAINFINISHER_Construct();

    // Overlapping ranges: the first rank in file order.
    EXPECT_STREQ(KILLCHAIN_FindRank(5)->name, "Triple");
    EXPECT_STREQ(KILLCHAIN_FindRank(6)->name, "Shadowed");
    EXPECT_STREQ(KILLCHAIN_FindRank(7)->name, "ARankNameTooLon"); // 15 characters
    EXPECT_STREQ(KILLCHAIN_FindRank(7)->sound, "chain16.wav");
    // No rank covers 2 or 101, so both give nullptr.
    EXPECT_EQ(KILLCHAIN_FindRank(2), nullptr);
    EXPECT_EQ(KILLCHAIN_FindRank(101), nullptr);
    const struct {
        uint32_t count;
        int32_t reward;
    } rewards[] = {{0, 0}, {2, 0}, {3, 300}, {5, 300}, {6, 999}, {7, 500}, {100, 9800}, {101, 0}};
    for (const auto& r : rewards)
        EXPECT_EQ(KILLCHAIN_GetReward(r.count), r.reward) << r.count;

    // With -1 the default picture mounted as killchain.png is returned. Length 4 gives Triple's
    // own t.png. Shadowed has no graphic, and 1000 has no rank, so both give nullptr.
    EXPECT_STREQ(KILLCHAIN_GetGraphic(-1)->name, "killchain.png");
    EXPECT_STREQ(KILLCHAIN_GetGraphic(4)->name, "t.png");
    EXPECT_EQ(KILLCHAIN_GetGraphic(6), nullptr);
    EXPECT_EQ(KILLCHAIN_GetGraphic(1000), nullptr);
    EXPECT_STREQ(KILLCOMBO_GetGraphic(-1)->name, "killcombo.png");

    // { 4, 3, 2.5 } seconds: 240, 180 and 150 ticks, 4, 3 and 2 whole seconds.
    const KillChainRank* triple = KILLCHAIN_FindRank(3);
    // The ticks are the seconds times 60: 240, 180 and 150. The whole seconds drop the fraction,
    // so 2.5 gives 2.
    EXPECT_EQ(triple->finisherTicks[0], 240u);
    EXPECT_EQ(triple->finisherTicks[1], 180u);
    EXPECT_EQ(triple->finisherTicks[2], 150u);
    EXPECT_EQ(triple->finisherSeconds[2], 2u);
    const uint32_t bySkill[] = {240, 180, 150};
    // Each gm_skill value selects its own entry: 0 gives 240, 1 gives 180 and 2 gives 150. Length
    // 2 has no rank, so it gives 0 at every skill.
    for (int32_t skill = 0; skill < 3; ++skill) {
        gm_skill.SetValue(skill);
        EXPECT_EQ(KILLCHAIN_GetFinisherTicks(3), bySkill[skill]) << skill;
        EXPECT_EQ(KILLCHAIN_GetFinisherTicks(2), 0u);
    }

    // Double covers only 2, so it pays 200. Multi multiplies 50 by the length, so 4 also gives
    // 200. Length 1 has no rank and pays 0.
    EXPECT_EQ(KILLCOMBO_GetReward(2), 200);
    EXPECT_EQ(KILLCOMBO_GetReward(4), 200);
    EXPECT_EQ(KILLCOMBO_GetReward(1), 0);
    // The combo reward times the finisher's combo multiplier; a level
    // without a finisher pays nothing.
    EXPECT_EQ(KILLCOMBO_GetFinisherReward(3, 2), 375);
    EXPECT_EQ(KILLCOMBO_GetFinisherReward(3, 1), 0);
    EXPECT_EQ(KILLCOMBO_GetFinisherReward(1, 2), 0);
}
