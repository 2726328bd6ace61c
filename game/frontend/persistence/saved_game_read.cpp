// Reading saved games: bounded reads of the header and the checkpoint, and
// the load-game menu's header queries.
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/persistence/saved_game_internal.h"

#include "core/byte_order.h"
#include "core/text.h"
#include "services/remote_storage.h"

#include <cstring>

// A save larger than this is not read.
constexpr int32_t SAVEDGAME_MAX_FILE = 256 << 20;

// Bytes and Skip fail without moving when fewer than count bytes are left, so after their failure
// the position is where it was.
bool CSavedGameReader::Bytes(void* out, size_t count)
{
    if (count > Left())
        return false;
    // A zero count copies nothing and succeeds, even at the end of the data.
    if (count)
        memcpy(out, m_data + m_position, count);
    m_position += count;
    return true;
}

bool CSavedGameReader::Skip(size_t count)
{
    if (count > Left())
        return false;
    m_position += count;
    return true;
}

bool CSavedGameReader::Int(int32_t& value)
{
    uint8_t bytes[4];
    if (!Bytes(bytes, 4))
        return false;
    // The four bytes are read little-endian as unsigned and cast, so FF FF FF FF reads as -1.
    value = int32_t(BYTEORDER_ReadU32(bytes));
    return true;
}

bool CSavedGameReader::String(std::string& out, int32_t limit)
{
    int32_t length = 0;
    // The length is checked before any copy; a length of 10 with 6 bytes left fails, though the
    // four length bytes have been consumed.
    if (!Int(length) || length < 0 || length > limit || size_t(length) > Left())
        return false;
    out.assign(reinterpret_cast<const char*>(m_data + m_position), size_t(length));
    m_position += size_t(length);
    return true;
}

SavedGameRead savedgame_ReadFile(int32_t slot, std::vector<uint8_t>& bytes)
{
    char name[260];
    if (!SAVEDGAME_GetFileName(slot, name) || !REMOTESTORAGE_FileExists(name))
        return SAVEDGAMEREAD_MISSING;
    const int32_t size = REMOTESTORAGE_GetFileSize(name);
    // A negative size or one over 256 MiB counts as damaged, not missing.
    if (size < 0 || size > SAVEDGAME_MAX_FILE)
        return SAVEDGAMEREAD_DAMAGED;
    bytes.assign(size_t(size), 0);
    // A short read counts as missing, not damaged; an empty file reads as OK with no bytes.
    if (size > 0 && REMOTESTORAGE_FileRead(name, bytes.data(), size) != size)
        return SAVEDGAMEREAD_MISSING;
    return SAVEDGAMEREAD_OK;
}

SavedGameRead savedgame_ReadHeader(CSavedGameReader& reader, const char (&magic)[4], SavedGameHeader& header)
{
    // Too few bytes for the magic and the version also count as another kind.
    if (!reader.Bytes(header.magic, 4) || !reader.Int(header.version))
        return SAVEDGAMEREAD_OTHER_KIND;
    if (memcmp(header.magic, magic, 4) != 0 || header.version != SAVEDGAME_VERSION)
        return SAVEDGAMEREAD_OTHER_KIND;
    int32_t mods = 0;
    // Each mod takes at least its four length bytes.
    if (!reader.Int(mods) || mods < 0 || size_t(mods) > reader.Left() / 4)
        return SAVEDGAMEREAD_DAMAGED;
    header.mods.resize(size_t(mods));
    for (std::string& mod : header.mods)
        if (!reader.String(mod, SAVEDGAME_MAX_MOD_NAME))
            return SAVEDGAMEREAD_DAMAGED;
    // The date text is held to the map name's length limit.
    if (!reader.String(header.dateText, SAVEDGAME_MAX_MAP_NAME) ||
        !reader.String(header.mapName, SAVEDGAME_MAX_MAP_NAME) || !reader.Int(header.skill))
        return SAVEDGAMEREAD_DAMAGED;
    return SAVEDGAMEREAD_OK;
}

bool savedgame_ReadCheckpoint(CSavedGameReader& reader, SavedCheckpoint& checkpoint)
{
    if (!reader.String(checkpoint.weaponName, SAVEDGAME_MAX_TYPE_NAME))
        return false;
    // Seven values, then ten totals, fixed counts with no length field.
    for (int32_t& value : checkpoint.values)
        if (!reader.Int(value))
            return false;
    for (int32_t& total : checkpoint.totals)
        if (!reader.Int(total))
            return false;
    int32_t count = 0;
    // Each item takes at least its length and its value.
    if (!reader.Bytes(&checkpoint.runFlag, 1) || !reader.Int(count) || count < 0 || size_t(count) > reader.Left() / 8)
        return false;
    checkpoint.items.resize(size_t(count));
    for (auto& [name, value] : checkpoint.items)
        if (!reader.String(name, SAVEDGAME_MAX_TYPE_NAME) || !reader.Int(value))
            return false;
    return true;
}

// The header of the slot's save, silently; false when it is missing or does
// not read.
static bool savedgame_QueryHeader(int32_t slot, std::vector<uint8_t>& bytes, SavedGameHeader& header,
                                  size_t& bodyStart)
{
    // Missing, another kind and damaged all give the same silent false; mods and skill are not
    // checked here.
    if (savedgame_ReadFile(slot, bytes) != SAVEDGAMEREAD_OK)
        return false;
    CSavedGameReader reader(bytes.data(), bytes.size());
    const bool quicksave = slot == SAVEDGAME_QUICKSAVE_SLOT;
    if (savedgame_ReadHeader(reader, quicksave ? SAVEDGAME_QUICKSAVE_MAGIC : SAVEDGAME_AUTOSAVE_MAGIC, header) !=
        SAVEDGAMEREAD_OK)
        return false;
    bodyStart = reader.Position();
    return true;
}

static bool savedgame_QueryText(int32_t slot, char* out, size_t size, bool date)
{
    std::vector<uint8_t> bytes;
    SavedGameHeader header;
    size_t body = 0;
    // A null or zero-size output fails before any read.
    if (!out || size == 0 || !savedgame_QueryHeader(slot, bytes, header, body))
        return false;
    memset(out, 0, size);
    TEXT_Copy(out, size, (date ? header.dateText : header.mapName).c_str());
    return true;
}

bool SAVEDGAME_GetDateText(int32_t slot, char* out, size_t size)
{
    return savedgame_QueryText(slot, out, size, true);
}

bool SAVEDGAME_GetMapName(int32_t slot, char* out, size_t size)
{
    return savedgame_QueryText(slot, out, size, false);
}

bool SAVEDGAME_GetSkill(int32_t slot, int32_t* skill)
{
    std::vector<uint8_t> bytes;
    SavedGameHeader header;
    size_t body = 0;
    if (!skill || !savedgame_QueryHeader(slot, bytes, header, body))
        return false;
    *skill = header.skill;
    return true;
}

bool SAVEDGAME_GetScore(int32_t slot, int32_t* score)
{
    std::vector<uint8_t> bytes;
    SavedGameHeader header;
    size_t body = 0;
    if (!score || !savedgame_QueryHeader(slot, bytes, header, body))
        return false;
    CSavedGameReader reader(bytes.data() + body, bytes.size() - body);
    int32_t value = 0;
    // The quicksave's score is the first int of its body.
    if (slot == SAVEDGAME_QUICKSAVE_SLOT) {
        if (!reader.Int(value))
            return false;
    } else {
        // The carried score is the last of the seven values.
        std::string weapon;
        // The weapon name is read only to step past it; 6 * 4 = 24 bytes then skip the first six
        // values.
        if (!reader.String(weapon, SAVEDGAME_MAX_TYPE_NAME) || !reader.Skip(6 * 4) || !reader.Int(value))
            return false;
    }
    *score = value;
    return true;
}
