// The player profile: its versions read and written back as version 3, a
// newer one left untouched, short files, the accessors' range and the map
// table.
#include "game/frontend/persistence/profile.h"

#include "core/byte_order.h"
#include "services/remote_storage.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own remote storage folder under m_root, and the profile module is reset
// before and after, so no loaded profile carries from one test into the next.
class Profile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(REMOTESTORAGE_SetFolder((m_root.Path() / "remote").c_str()));
        PROFILE_Reset();
    }
    void TearDown() override
    {
        PROFILE_Reset();
        REMOTESTORAGE_SetFolder("");
    }
    // Writes through remote storage, so the file lands under remote/ in m_root, where PROFILE_Load
    // reads it.
    void Store(const std::string& bytes)
    {
        ASSERT_TRUE(REMOTESTORAGE_FileWrite(PROFILE_FILE_NAME, bytes.data(), int32_t(bytes.size())));
    }
    // Reads the saved bytes straight from disk rather than through remote storage, so the exact
    // layout can be checked.
    std::string Stored() { return TEST_ReadFile(m_root.Path() / "remote" / PROFILE_FILE_NAME); }
    TempFolder m_root;
};

// A file of the version whose map i holds values 100 i + 1 to 100 i + 5
// (4 of them for version 1) and, for version 3, the flag 1; but the medals
// are medal tiers, i mod 5 (best) and (i + 1) mod 5 (gallery).
std::string File(int32_t version)
{
    std::string bytes;
    // The version word comes first, then 30 map records of 20 bytes (16 for version 1), making 4 +
    // 30 × 16 = 484 bytes for version 1 and 604 for the others.
    TEST_PutU32(bytes, version);
    for (int32_t i = 0; i < 30; ++i)
        for (int32_t field = 1; field <= 5; ++field)
            if (version != 1 || field != 3)
                TEST_PutU32(bytes, field == 2 ? i % 5 : field == 3 ? (i + 1) % 5 : 100 * i + field);
    // Only version 3 ends with the one-byte unlock flag, making 605 bytes.
    if (version == 3)
        bytes += '\1';
    return bytes;
}

// Reads the 32-bit word at a byte offset of a saved file, in the byte order the codec writes.
int32_t Word(const std::string& bytes, size_t offset)
{
    return int32_t(BYTEORDER_ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset));
}

} // namespace

TEST_F(Profile, EveryReadableVersionIsSavedBackAs605BytesOfVersion3)
{
    struct Case {
        int32_t version;
        size_t size;
        uint8_t flag;
    } cases[] = {{1, 484, 0}, {2, 604, 0}, {0, 604, 0}, {3, 605, 1}};
    // Version 0 is read like version 2: 604 bytes and no flag byte.
    for (const Case& c : cases) {
        const std::string file = File(c.version);
        ASSERT_EQ(file.size(), c.size) << c.version;
        Store(file);
        PROFILE_Load();
        // Map 7 holds 701, with medals 7 mod 5 = 2 and 8 mod 5 = 3; map 29's last two words are
        // 2904 and 2905.
        EXPECT_EQ(PROFILE_GetHighScore(7), 701) << c.version;
        EXPECT_EQ(PROFILE_GetBestMedal(7), 2u) << c.version;
        // Version 1 has no gallery medal: it is the best medal.
        EXPECT_EQ(PROFILE_GetGalleryMedal(7), c.version == 1 ? 2u : 3u) << c.version;
        EXPECT_EQ(PROFILE_GetTimeAttackBest(29), 2904u) << c.version;
        EXPECT_EQ(PROFILE_GetScoreAttackBest(29), 2905u) << c.version;
        EXPECT_EQ(PROFILE_GetUnlockFlag(), c.flag) << c.version;

        // Whatever version was read, saving writes the full version 3 layout.
        PROFILE_SaveIfLoaded();
        const std::string saved = Stored();
        ASSERT_EQ(saved.size(), 605u) << c.version;
        EXPECT_EQ(Word(saved, 0), 3);
        // Map 7's record starts at 4 + 20 × 7 = 144, with the high score, best medal, gallery
        // medal, then the two attack bests; 20 + 20 × 29 is map 29's score attack best.
        EXPECT_EQ(Word(saved, 4 + 20 * 7), 701);
        EXPECT_EQ(Word(saved, 8 + 20 * 7), 2);
        EXPECT_EQ(Word(saved, 12 + 20 * 7), c.version == 1 ? 2 : 3);
        EXPECT_EQ(Word(saved, 20 + 20 * 29), 2905);
        // The flag byte follows the 30 records, at 4 + 600 = 604.
        EXPECT_EQ(uint8_t(saved[604]), c.flag);
    }
}

TEST_F(Profile, ANewerVersionIsLeftUntouchedAndSaidSo)
{
    std::string newer = File(3);
    // The first byte is the version word's low byte, so the file claims version 4.
    newer[0] = 4;
    Store(newer);
    PROFILE_Load();
    EXPECT_EQ(PROFILE_GetHighScore(7), 0) << "not read";
    EXPECT_EQ(TEST_ConsoleLine(), "PROFILE_Load: QuarnProfile.ppd is of version 4, newer than this game's; it will not "
                                  "be written over!");
    // Changing a value after the refused load must still not lead to the file being written.
    PROFILE_SetHighScore(7, 5);
    PROFILE_SaveIfLoaded();
    // The stored bytes are compared whole: the newer file is kept byte for byte.
    EXPECT_EQ(Stored(), newer);
    EXPECT_EQ(TEST_ConsoleLine(), "PROFILE_Save: QuarnProfile.ppd is of a newer version and was left as it is!");
}

TEST_F(Profile, MissingShortAndNeverLoadedProfiles)
{
    // Never loaded: never written.
    PROFILE_SaveIfLoaded();
    EXPECT_FALSE(REMOTESTORAGE_FileExists(PROFILE_FILE_NAME));

    // With no file at all, each map's time attack best defaults to 108000.
    PROFILE_Load();
    for (uint32_t map = 0; map < 30; ++map)
        EXPECT_EQ(PROFILE_GetTimeAttackBest(map), 108000u);

    // A file cut in map 1's record keeps the rest at their defaults.
    Store(File(3).substr(0, 4 + 20 + 8));
    // The 4 + 20 + 8 bytes keep the version, map 0 whole, and map 1's high score and best medal
    // (101 and 1).
    PROFILE_Load();
    // Map 0's last word, its score attack best of 5, is still read in full.
    EXPECT_EQ(PROFILE_GetScoreAttackBest(0), 5u);
    EXPECT_EQ(PROFILE_GetBestMedal(1), 1u);
    EXPECT_EQ(PROFILE_GetGalleryMedal(1), 0u);
    // Map 1's words after the cut and the absent flag stay at their defaults.
    EXPECT_EQ(PROFILE_GetTimeAttackBest(1), 108000u);
    EXPECT_EQ(PROFILE_GetUnlockFlag(), 0);
}

TEST_F(Profile, MapIndicesOutsideTheTableReadDefaultsAndWriteNothing)
{
    PROFILE_Load();
    // 30 is the first index past the 30 maps, and 0xFFFFFFFF is the largest index.
    for (uint32_t map : {30u, 31u, 0xFFFFFFFFu}) {
        PROFILE_SetHighScore(map, 9);
        PROFILE_SetBestMedal(map, 9);
        PROFILE_SetGalleryMedal(map, 9);
        PROFILE_SetTimeAttackBest(map, 9);
        PROFILE_SetScoreAttackBest(map, 9);
        EXPECT_EQ(PROFILE_GetHighScore(map), 0);
        EXPECT_EQ(PROFILE_GetBestMedal(map), 0u);
        EXPECT_EQ(PROFILE_GetGalleryMedal(map), 0u);
        EXPECT_EQ(PROFILE_GetTimeAttackBest(map), 108000u);
        EXPECT_EQ(PROFILE_GetScoreAttackBest(map), 0u);
    }
    PROFILE_Save();
    const std::string saved = Stored();
    ASSERT_EQ(saved.size(), 605u);
    // Setting map 30 to 9 must not reach byte 604, which sits right after map 29's record and
    // holds the flag.
    EXPECT_EQ(uint8_t(saved[604]), 0) << "index 30 is not the flag";
}

TEST_F(Profile, AMedalOutsideTheTiersIsNeverStored)
{
    PROFILE_Load();
    PROFILE_SetBestMedal(3, 2);
    PROFILE_SetGalleryMedal(3, 1);
    // Tiers run from 0 to 4. Both 5 and 0xFFFFFFFF leave the stored medals as they were.
    for (uint32_t medal : {5u, 0xFFFFFFFFu}) {
        PROFILE_SetBestMedal(3, medal);
        PROFILE_SetGalleryMedal(3, medal);
        EXPECT_EQ(PROFILE_GetBestMedal(3), 2u) << medal;
        EXPECT_EQ(PROFILE_GetGalleryMedal(3), 1u) << medal;
    }
    // 4, the top tier, is still taken.
    PROFILE_SetBestMedal(3, 4);
    EXPECT_EQ(PROFILE_GetBestMedal(3), 4u);
}

TEST_F(Profile, AStoredMedalOutsideTheTiersIsRefusedAndSaid)
{
    // A damaged or edited file: the medal is not taken (the map has none,
    // so the gallery keeps its pictures locked), the map's other values are.
    struct Case {
        int32_t version;
        size_t field; // 2 best, 3 gallery
        int32_t medal;
        const char* said;
    } cases[] = {
        {3, 2, 702, "PROFILE_Load: QuarnProfile.ppd holds the best medal 702 for E1L4.map, not one of 0 to 4; it is "
                    "not taken!"},
        {3, 2, -1, "PROFILE_Load: QuarnProfile.ppd holds the best medal -1 for E1L4.map, not one of 0 to 4; it is "
                   "not taken!"},
        {2, 3, 5, "PROFILE_Load: QuarnProfile.ppd holds the gallery medal 5 for E1L4.map, not one of 0 to 4; it is "
                  "not taken!"},
        // Version 1's gallery medal is its best medal: refused with it.
        {1, 2, 9, "PROFILE_Load: QuarnProfile.ppd holds the best medal 9 for E1L4.map, not one of 0 to 4; it is "
                  "not taken!"},
    };
    for (const Case& c : cases) {
        std::string file = File(c.version);
        // Version 1 records lack the gallery word, so they are 16 bytes long.
        const size_t record = c.version == 1 ? 16 : 20;
        // Skips the version word and maps 0 to 2 to reach map 3's word: for version 3's best medal
        // that is 4 + 60 + 4 = 68, and for version 1's it is 4 + 48 + 4 = 52.
        const size_t at = 4 + record * 3 + 4 * (c.field - 1);
        uint8_t word[4];
        // The conversion to uint32_t stores -1 as 0xFFFFFFFF, which the reader reports back as -1.
        BYTEORDER_WriteU32(word, uint32_t(c.medal));
        file.replace(at, 4, reinterpret_cast<const char*>(word), 4);
        Store(file);
        PROFILE_Load();
        EXPECT_EQ(TEST_ConsoleLine(), c.said) << c.medal;
        // The refused medal reads as 0, so the map has no medal.
        EXPECT_EQ(c.field == 2 ? PROFILE_GetBestMedal(3) : PROFILE_GetGalleryMedal(3), 0u) << c.medal;
        // Version 1 takes its gallery medal from the best medal, so both are refused. In the other
        // versions, map 3's other medal keeps its file value: gallery (3 + 1) mod 5 = 4, or best
        // 3.
        if (c.version == 1)
            EXPECT_EQ(PROFILE_GetGalleryMedal(3), 0u) << c.medal;
        else
            EXPECT_EQ(c.field == 2 ? PROFILE_GetGalleryMedal(3) : PROFILE_GetBestMedal(3), c.field == 2 ? 4u : 3u)
                << c.medal;
        EXPECT_EQ(PROFILE_GetHighScore(3), 301) << c.medal;
        EXPECT_EQ(PROFILE_GetScoreAttackBest(3), 305u) << c.medal;
        // Map 4's record, read after the refused one, still holds its best medal 4, so reading
        // stays on record boundaries.
        EXPECT_EQ(PROFILE_GetBestMedal(4), 4u) << "the next map's " << c.medal;
    }
}

TEST(ProfileMaps, TheEpisodeTableIgnoresCase)
{
    struct Case {
        const char* name;
        uint32_t index;
    } cases[] = {{"E1L1.map", 0}, {"e1l6'.map", 6}, {"E2FINALE.MAP", 17}, {"E3FINALE4.map", 29},
                 {"E1L1", 30},    {"Level1.map", 30}, {"", 30},           {nullptr, 30}};
    // Names match whole and ignore case. An unmatched, empty or null name gives 30, one past the
    // last map.
    for (const Case& c : cases)
        EXPECT_EQ(PROFILE_GetMapIndex(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(Profile, AWriteThatFailsIsSaid)
{
    PROFILE_Load();
    // A folder with a child inside at the profile's path makes the file write fail.
    std::filesystem::create_directories(m_root.Path() / "remote" / PROFILE_FILE_NAME / "inside");
    EXPECT_FALSE(PROFILE_Save());
    EXPECT_EQ(TEST_ConsoleLine(), "PROFILE_Save: Couldn't write QuarnProfile.ppd!");
}
