#include "tests/journeys/harness/saved_sections.h"

#include "core/memory_file.h"
#include "game/world/stream.h"
#include "core/sound.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/persistence/saved_game_internal.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/player.h"
#include "sound/saved_sounds.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_state.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/switch.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

std::string savedsections_Write(const std::function<void(CMemoryFile&)>& write)
{
    CMemoryFile stream;
    write(stream);
    std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// A stream over a copy of the bytes from that offset on, as the game's
// readers take it.
struct ReadStream {
    CMemoryFile stream;
    explicit ReadStream(const std::string& bytes, size_t from = 0)
    {
        const size_t size = from <= bytes.size() ? bytes.size() - from : 0;
        uint8_t* data = static_cast<uint8_t*>(malloc(size + 1));
        if (size)
            memcpy(data, bytes.data() + from, size);
        stream.AttachBuffer(data, int32_t(size));
    }
    ~ReadStream() { stream.Close(); }
};

// The header as the game's reader reads it; its length in end.
bool savedsections_ReadHeader(const std::string& bytes, SavedGameHeader& header, size_t& end)
{
    CSavedGameReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (savedgame_ReadHeader(reader, SAVEDGAME_QUICKSAVE_MAGIC, header) != SAVEDGAMEREAD_OK)
        return false;
    end = reader.Position();
    return true;
}

// The game script's section as its reader reads it, into a state bound to
// the running script: the freeze word, the state, and where it ends.
bool savedsections_ReadGameScript(const std::string& bytes, size_t from, uint32_t& freeze, ScriptState& state,
                                  size_t& end)
{
    ReadStream read(bytes, from);
    if (read.stream.Read(&freeze, 4) != 4)
        return false;
    state = GAMESCRIPT_GetScriptState();
    try {
        SCRIPTSTATE_Load(state, read.stream, "savedsections_ReadGameScript");
    } catch (...) {
        return false;
    }
    end = from + size_t(read.stream.GetPosition());
    return true;
}

std::string savedsections_ScriptBytes(uint32_t freeze, const ScriptState& state)
{
    return savedsections_Write([&](CMemoryFile& stream) {
        stream.Write(&freeze, 4);
        SCRIPTSTATE_Save(state, stream);
    });
}

// Where two sections first differ.
std::string savedsections_Difference(const std::string& name, const std::string& saved, const std::string& game)
{
    size_t first = 0;
    while (first < saved.size() && first < game.size() && saved[first] == game[first])
        ++first;
    return "the " + name + " section differs from its byte " + std::to_string(first) + " (" +
           std::to_string(saved.size()) + " bytes saved, " + std::to_string(game.size()) + " saved again)";
}

} // namespace

std::vector<SavedSection> SAVEDSECTIONS_OfGame(std::string& why)
{
    why.clear();
    std::vector<SavedSection> sections;
    const std::string whole = savedsections_Write(SAVEDGAME_BuildQuicksave);
    SavedGameHeader header;
    size_t headerEnd = 0;
    if (!savedsections_ReadHeader(whole, header, headerEnd)) {
        why = "the game's quicksave has no header that reads";
        return {};
    }
    sections.push_back({"header", whole.substr(0, headerEnd)});
    sections.push_back({"score", savedsections_Write([](CMemoryFile& s) { STREAM_WriteU32(s, uint32_t(PLAYER_GetScore())); })});
    // The object list as the game writes it, for the check below; the
    // sections hold the live objects only.
    const std::string allObjects = savedsections_Write(OBJECT_SaveObjectList);
    std::vector<SavedSection> records;
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CObject* object = OBJECT_GetObject(i);
        if (!object || (object->flags & OBJECT_FLAG_REMOVED))
            continue;
        const char* name = object->type ? object->type->name : "";
        records.push_back({"object " + std::to_string(i) + " (" + name + ")", savedsections_Write([&](CMemoryFile& s) {
                               STREAM_WriteU32(s, uint32_t(strlen(name)));
                               s.Write(name, int32_t(strlen(name)));
                               if (object->type && object->type->Save)
                                   object->type->Save(object, s);
                           })});
    }
    sections.push_back({"object count", savedsections_Write([&](CMemoryFile& s) { STREAM_WriteU32(s, uint32_t(records.size())); })});
    sections.insert(sections.end(), records.begin(), records.end());
    const std::pair<const char*, void (*)(CMemoryFile&)> rest[] = {
        {"statistics", INTERMISSION_SaveStats}, {"map state", MAP_SaveMapState},     {"map script", MAPSCRIPT_SaveState},
        {"switches", SWITCH_SaveSwitches},      {"game script", GAMESCRIPT_SaveState}, {"HUD", HUD_SaveToQuicksave},
        {"sound", SOUND_SaveSounds}};
    std::string after;
    for (const auto& [name, write] : rest) {
        sections.push_back({name, savedsections_Write(write)});
        after += sections.back().bytes;
    }
    // Put back together, with every object, the sections are the game's
    // quicksave: none is missing here, none was added to the game unseen.
    const std::string together = sections[0].bytes + sections[1].bytes + allObjects + after;
    if (together != whole) {
        why = savedsections_Difference("quicksave put back together", whole, together);
        return {};
    }
    return sections;
}

std::string SAVEDSECTIONS_Compare(const std::string& saved, const std::vector<SavedSection>& game)
{
    size_t at = 0;
    for (size_t i = 0; i < game.size(); ++i) {
        const SavedSection& section = game[i];
        if (section.name == "header") {
            // The header as read: the local time of saving differs by its
            // nature; the rest is compared.
            SavedGameHeader ours, theirs;
            size_t ignored = 0;
            if (!savedsections_ReadHeader(saved, theirs, at) || !savedsections_ReadHeader(section.bytes, ours, ignored))
                return "the header section does not read";
            if (memcmp(ours.magic, theirs.magic, 4) != 0 || ours.version != theirs.version || ours.mods != theirs.mods ||
                ours.mapName != theirs.mapName || ours.skill != theirs.skill)
                return "the header section differs (map \"" + theirs.mapName + "\" saved, \"" + ours.mapName +
                       "\" saved again)";
            continue;
        }
        if (section.name == "game script") {
            // The game script hears "quicksave restored" as the load ends:
            // the event's start pushed a frame with where the script was and
            // moved it to the event's code. With that start undone, the state
            // is the one saved, field for field.
            uint32_t savedFreeze = 0, gameFreeze = 0;
            ScriptState savedState, gameState;
            size_t end = 0, ignored = 0;
            if (!savedsections_ReadGameScript(saved, at, savedFreeze, savedState, end))
                return "the game script section of the file does not read";
            if (!savedsections_ReadGameScript(section.bytes, 0, gameFreeze, gameState, ignored))
                return "the game script section saved again does not read";
            if (gameState.frames.size() == savedState.frames.size() + 1) {
                const ScriptFrame frame = gameState.frames.back();
                gameState.frames.pop_back();
                gameState.programCounter = frame.programCounter;
                gameState.delay = frame.delay;
                gameState.currentEvent = frame.event;
                gameState.currentFunction = frame.function;
            }
            const std::string savedBytes = savedsections_ScriptBytes(savedFreeze, savedState);
            const std::string gameBytes = savedsections_ScriptBytes(gameFreeze, gameState);
            if (savedBytes != gameBytes)
                return savedsections_Difference("game script", savedBytes, gameBytes);
            at = end;
            continue;
        }
        if (section.name == "sound") {
            // How far each sound had played is the output device's count of
            // mixed samples, which runs on the wall clock, not the game's: it
            // is left out. The rest of each record is compared.
            SavedChannels ours, theirs;
            ReadStream savedStream(saved, at), gameStream(section.bytes);
            if (!SAVEDSOUNDS_Read(savedStream.stream, theirs) || !SAVEDSOUNDS_Read(gameStream.stream, ours))
                return "the sound section does not read";
            if (at + size_t(savedStream.stream.GetPosition()) != saved.size())
                return "the file goes on after its sound section";
            for (int channel = 0; channel < SOUND_NUM_CHANNELS; ++channel) {
                if (ours[channel].size() != theirs[channel].size())
                    return "the sound section differs: channel " + std::to_string(channel) + " has " +
                           std::to_string(theirs[channel].size()) + " sounds saved, " +
                           std::to_string(ours[channel].size()) + " saved again";
                for (size_t k = 0; k < ours[channel].size(); ++k) {
                    const SavedSound &a = theirs[channel][k], &b = ours[channel][k];
                    if (strcmp(a.name, b.name) != 0 || a.volume != b.volume || a.group != b.group || a.flags != b.flags)
                        return "the sound section differs: channel " + std::to_string(channel) + "'s sound " +
                               a.name + " saved, " + b.name + " saved again (volume " + std::to_string(a.volume) +
                               " / " + std::to_string(b.volume) + ", group " + std::to_string(a.group) + " / " +
                               std::to_string(b.group) + ", flags " + std::to_string(a.flags) + " / " +
                               std::to_string(b.flags) + ")";
                }
            }
            at = saved.size();
            continue;
        }
        std::string bytes = section.bytes;
        if (section.name == "map state") {
            // Until the map runs the loading screen's music plays; the map's
            // music, read from the save, starts as it runs. The section is
            // compared with the music that will play then.
            const auto text = [](const char* name, uint8_t flag) {
                std::string t(4, '\0');
                const uint32_t length = uint32_t(strlen(name));
                memcpy(t.data(), &length, 4);
                return t + name + char(flag);
            };
            const char* playing = SOUND_GetMusicName() ? SOUND_GetMusicName() : "";
            const std::string now = text(playing, SOUND_GetMusicFlag());
            const size_t music = bytes.rfind(now);
            if (music != std::string::npos)
                bytes.replace(music, now.size(), text(MAP_GetMapMusic(), MAP_GetMapMusicLoop()));
        }
        // The other sections hold nothing that may change across a load:
        // they are compared byte for byte, cut at the length the game's
        // writer gives them now. A section of another length cannot be cut
        // apart from those after it: it is the one named.
        const std::string part = saved.substr(std::min(at, saved.size()), bytes.size());
        if (part != bytes)
            return savedsections_Difference(section.name, part, bytes);
        at += bytes.size();
    }
    if (at != saved.size())
        return "the file goes on after its last section";
    return {};
}

int SAVEDSECTIONS_CountSounds(const std::vector<SavedSection>& game)
{
    for (const SavedSection& section : game)
        if (section.name == "sound") {
            SavedChannels channels;
            ReadStream stream(section.bytes);
            if (!SAVEDSOUNDS_Read(stream.stream, channels))
                return -1;
            int count = 0;
            for (const auto& list : channels)
                count += int(list.size());
            return count;
        }
    return -1;
}
