// Shared by the saved-game writer and reader: the header and the carried
// player state as stored, and the reader's bounded reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char SAVEDGAME_QUICKSAVE_MAGIC[4] = {'Q', 'Q', 'S', 'V'};
constexpr char SAVEDGAME_AUTOSAVE_MAGIC[4] = {'Q', 'S', 'V', 'G'};
constexpr int32_t SAVEDGAME_VERSION = 1;

struct SavedGameHeader {
    char magic[4] = {};
    int32_t version = 0;
    std::vector<std::string> mods;
    std::string dateText;
    std::string mapName;
    int32_t skill = 0;
};

// The checkpoint of an autosave, in the order it is stored.
struct SavedCheckpoint {
    std::string weaponName;
    // Armour, the next extra life, health, armour bonus, health bonus, lives
    // and score (savedgame_VisitCheckpointValues).
    int32_t values[7] = {};
    int32_t totals[10] = {};
    uint8_t runFlag = 0;
    std::vector<std::pair<std::string, int32_t>> items;
};

// Visits the carried state's fields that a checkpoint stores as its seven
// values, in their stored order; the writer and the reader both go through
// here, so that they cannot disagree on it.
template <class Carried, class Visit> void savedgame_VisitCheckpointValues(Carried& carried, Visit visit)
{
    visit(carried.armor);
    visit(carried.nextExtraLife);
    visit(carried.health);
    visit(carried.armorBonus);
    visit(carried.healthBonus);
    visit(carried.lives);
    visit(carried.score);
}

// Reads a byte buffer from its start, never past its end.
class CSavedGameReader {
public:
    CSavedGameReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Bytes(void* out, size_t count);
    bool Skip(size_t count);
    bool Int(int32_t& value);
    // A string of at most limit bytes; a negative or larger length, or one
    // past the data, fails.
    bool String(std::string& out, int32_t limit);
    size_t Position() const { return m_position; }
    size_t Left() const { return m_size - m_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

enum SavedGameRead {
    SAVEDGAMEREAD_OK,
    SAVEDGAMEREAD_MISSING,     // no such file
    SAVEDGAMEREAD_OTHER_KIND,  // another magic or version
    SAVEDGAMEREAD_DAMAGED,     // a length or count that does not fit
};

// Reads the whole save of the slot (a file larger than the layer's limit
// counts as damaged).
SavedGameRead savedgame_ReadFile(int32_t slot, std::vector<uint8_t>& bytes);
// The header, from the reader's start.
SavedGameRead savedgame_ReadHeader(CSavedGameReader& reader, const char (&magic)[4], SavedGameHeader& header);
// An autosave's checkpoint, after its header.
bool savedgame_ReadCheckpoint(CSavedGameReader& reader, SavedCheckpoint& checkpoint);
