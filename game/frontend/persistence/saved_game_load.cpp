// Loading saved games, and the console commands "save_quicksave",
// "save_quickload" and "loadgame".
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/persistence/saved_game_internal.h"

#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/cutscene.h"
#include "core/memory_file.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

// The magic and version, the first eight bytes, are skipped without a check before the mod count
// is read, so the listing follows whatever file the name picks. The listing stops at the first mod
// name that does not read, so a cut-off file lists fewer names than its count.
void SAVEDGAME_PrintRequiredMods(const char* fileName)
{
    // Slot stays the quicksave when no slot's file name equals fileName ignoring case, or when
    // fileName is null.
    int32_t slot = SAVEDGAME_QUICKSAVE_SLOT;
    char name[260];
    for (int32_t i = SAVEDGAME_QUICKSAVE_SLOT; i < SAVEDGAME_NUM_AUTOSAVES; ++i)
        if (SAVEDGAME_GetFileName(i, name) && TEXT_EqualNoCase(name, fileName ? fileName : ""))
            slot = i;
    std::vector<uint8_t> bytes;
    if (savedgame_ReadFile(slot, bytes) != SAVEDGAMEREAD_OK)
        return;
    CSavedGameReader reader(bytes.data(), bytes.size());
    int32_t count = 0;
    if (!reader.Skip(8) || !reader.Int(count))
        return;
    CONSOLE_Printf(2, count > 0 ? "This saved game must be loaded with the following mods:"
                                : "This saved game must be loaded without any mods.");
    std::string mod;
    for (int32_t i = 0; i < count && reader.String(mod, SAVEDGAME_MAX_MOD_NAME); ++i)
        CONSOLE_Printf(2, "%s", mod.c_str());
}

// Whether the save's mods are the loaded mods, in order (names ignoring case).
static bool savedgame_ModsMatch(const SavedGameHeader& header)
{
    // A differing count fails at once, so two loaded mods against a save of one fails even when
    // the first names agree; a null loaded name also fails.
    if (int32_t(header.mods.size()) != FILE_GetNumMods())
        return false;
    for (size_t i = 0; i < header.mods.size(); ++i) {
        const char* loaded = FILE_GetModName(int32_t(i));
        if (!loaded || !TEXT_EqualNoCase(loaded, header.mods[i].c_str()))
            return false;
    }
    return true;
}

// Reads the slot's save up to its body: false when it is missing or of
// another kind (silently), damaged (said so) or made with other mods (the
// mods it needs are listed).
static bool savedgame_OpenSave(int32_t slot, const char* function, std::vector<uint8_t>& bytes,
                               SavedGameHeader& header, size_t& bodyStart)
{
    char fileName[260];
    SAVEDGAME_GetFileName(slot, fileName);
    // The header is parsed only when the file read whole; a missing or damaged read goes straight
    // to the checks below.
    SavedGameRead read = savedgame_ReadFile(slot, bytes);
    CSavedGameReader reader(bytes.data(), bytes.size());
    if (read == SAVEDGAMEREAD_OK) {
        const bool quicksave = slot == SAVEDGAME_QUICKSAVE_SLOT;
        read = savedgame_ReadHeader(reader, quicksave ? SAVEDGAME_QUICKSAVE_MAGIC : SAVEDGAME_AUTOSAVE_MAGIC, header);
    }
    if (read == SAVEDGAMEREAD_MISSING || read == SAVEDGAMEREAD_OTHER_KIND)
        return false;
    if (read == SAVEDGAMEREAD_DAMAGED) {
        CONSOLE_Printf(2, "%s: Saved game \"%s\" is damaged!", function, fileName);
        return false;
    }
    // Mods are checked before the skill, so a save made with other mods lists them rather than
    // being called damaged.
    if (!savedgame_ModsMatch(header)) {
        SAVEDGAME_PrintRequiredMods(fileName);
        return false;
    }
    // The skill must index an existing setting; with five settings, 0 to 4 pass and 5 is called
    // damaged.
    if (header.skill < 0 || header.skill >= SKILL_GetNumSkills()) {
        CONSOLE_Printf(2, "%s: Saved game \"%s\" is damaged!", function, fileName);
        return false;
    }
    // The body begins here: the score for the quicksave, the checkpoint for an autosave.
    bodyStart = reader.Position();
    return true;
}

// Any replay being recorded is discarded and any playback stopped before a quicksave replaces the
// running map.
static void savedgame_LeaveReplays()
{
    REPLAY_DiscardRecording();
    REPLAY_StopPlayback();
}

bool SAVEDGAME_LoadQuicksave(bool checkOnly)
{
    std::vector<uint8_t> bytes;
    SavedGameHeader header;
    size_t body = 0;
    if (!savedgame_OpenSave(SAVEDGAME_QUICKSAVE_SLOT, "SAVEDGAME_LoadQuicksave", bytes, header, body))
        return false;
    // The body must hold at least the four score bytes; with the body at 40, a 43-byte file fails.
    if (bytes.size() - body < 4) {
        CONSOLE_Printf(2, "%s: Saved game \"%s\" is damaged!", "SAVEDGAME_LoadQuicksave", SAVEDGAME_QUICKSAVE_FILE);
        return false;
    }
    // checkOnly returns after the same checks the real load makes up to here, so true means the
    // load would reach the map change.
    if (checkOnly)
        return true;
    // The map loader takes the stream from the first section on (the score
    // is restored with the player's object).
    const size_t sections = body + 4;
    // The copy leaves out the header and the score: with the body at 40 in a 100-byte file, the 56
    // bytes from offset 44 go to the loader.
    uint8_t* data = static_cast<uint8_t*>(malloc(bytes.size() - sections + 1));
    if (!data)
        return false;
    memcpy(data, bytes.data() + sections, bytes.size() - sections);
    CMemoryFile* stream = new CMemoryFile;
    stream->AttachBuffer(data, int32_t(bytes.size() - sections));
    savedgame_LeaveReplays();
    GAME_SetGameMode(GAMEMODE_NORMAL);
    LOADING_PickTipAndImage();
    // When the map change refuses the stream it is closed and deleted here; otherwise it is left
    // with the map loader.
    if (!MAP_ChangeMapFromSave(header.mapName.c_str(), stream)) {
        stream->Close();
        delete stream;
    }
    return true;
}

bool SAVEDGAME_LoadAutosave(int32_t slot, bool checkOnly)
{
    // The quicksave slot, -1, is refused here as well.
    if (slot < 0 || slot >= SAVEDGAME_NUM_AUTOSAVES)
        return false;
    std::vector<uint8_t> bytes;
    SavedGameHeader header;
    size_t body = 0;
    if (!savedgame_OpenSave(slot, "SAVEDGAME_LoadAutosave", bytes, header, body))
        return false;
    // The reader starts at the body, so the checkpoint is read from its own start.
    CSavedGameReader reader(bytes.data() + body, bytes.size() - body);
    SavedCheckpoint checkpoint;
    if (!savedgame_ReadCheckpoint(reader, checkpoint)) {
        char fileName[260];
        SAVEDGAME_GetFileName(slot, fileName);
        CONSOLE_Printf(2, "%s: Saved game \"%s\" is damaged!", "SAVEDGAME_LoadAutosave", fileName);
        return false;
    }
    if (checkOnly)
        return true;
    // The checkpoint becomes carried state: the seven values in the order
    // savedgame_VisitCheckpointValues gives, each converted to its field's type, then the
    // counters, the flag and the items.
    CarriedPlayerState carried{};
    TEXT_Copy(carried.weaponName, checkpoint.weaponName.c_str());
    const int32_t* value = checkpoint.values;
    savedgame_VisitCheckpointValues(carried, [&](auto& field) {
        field = std::remove_reference_t<decltype(field)>(*value++);
    });
    // Only the first CARRIED_NUM_COUNTERS of the ten stored totals are copied.
    for (int i = 0; i < CARRIED_NUM_COUNTERS; ++i)
        carried.counters[i] = uint32_t(checkpoint.totals[i]);
    carried.episodeStarted = checkpoint.runFlag;
    for (const auto& [name, value] : checkpoint.items) {
        NamedValue item{};
        TEXT_Copy(item.name, name.c_str());
        item.value = value;
        carried.inventory.push_back(item);
    }
    GAME_SetGameMode(GAMEMODE_NORMAL);
    // The carried state is handed over before the map change starts.
    PLAYER_SetCarriedState(carried);
    LOADING_PickTipAndImage();
    MAP_ChangeMap(header.mapName.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Console commands.

static bool savedgame_MapLoading()
{
    // Both thread states count as loading; quickload and loadgame do nothing during them.
    const uint32_t state = MAP_GetMapState();
    return state == MAPSTATE_THREAD_RUNNING || state == MAPSTATE_THREAD_DONE;
}

static void savedgame_QuicksaveCommand(const CommandArgs&)
{
    const MapListEntry* entry = MAP_GetMapInfo();
    // Saving needs a running map in normal mode, with no intermission, game-over screen or
    // cutscene, and a map with a file name.
    if (MAP_GetMapState() != MAPSTATE_RUNNING || GAME_GetGameMode() != GAMEMODE_NORMAL ||
        INTERMISSION_GetState() != 0 || GAMEOVER_GetState() != 0 || CUTSCENE_GetState() != 0 || !entry ||
        !entry->fileName[0])
        return;
    // On a skill with SKILL_ERASEQUICKSAVES nothing is saved here; the menu sound plays and the
    // confirmation menu opens instead.
    if (SKILL_GetFlags(GAME_GetSkill()) & SKILL_ERASEQUICKSAVES) {
        SOUND_PlaySoundEffect("menu_activate.wav", nullptr, 1.0f, 40, 2, 3, 0);
        MENU_OpenMenu("Confirm quicksave menu");
        return;
    }
    // The message shows only when the file was written; a failure is reported on the console by
    // the writer.
    if (SAVEDGAME_Quicksave())
        HUD_ShowMessage("Game saved.", nullptr, 0, 0);
}

static void savedgame_QuickloadCommand(const CommandArgs&)
{
    int32_t skill = 0;
    // The quicksave is first checked without loading; a save whose own stored skill has
    // SKILL_ERASEQUICKSAVES is refused, whatever the current skill.
    if (savedgame_MapLoading() || !SAVEDGAME_LoadQuicksave(true) || !SAVEDGAME_GetSkill(SAVEDGAME_QUICKSAVE_SLOT, &skill) ||
        (SKILL_GetFlags(skill) & SKILL_ERASEQUICKSAVES))
        return;
    // The load reads the file and repeats the checks of the checkOnly call.
    SAVEDGAME_LoadQuicksave(false);
}

// loadgame <slot>: a slot that is no number from 0 to 3, or holds no
// autosave, is said so; a damaged save or one made with other mods is
// reported by the load itself.
static void savedgame_LoadGameCommand(const CommandArgs& args)
{
    if (savedgame_MapLoading())
        return;
    if (args.size() < 2) {
        CONSOLE_Printf(2, "Usage: loadgame <slot>");
        return;
    }
    char* end = nullptr;
    // The whole argument must be a base-10 number in range: "2x", "" and "-1" are refused, "3"
    // passes.
    const long slot = strtol(args[1], &end, 10);
    if (end == args[1] || *end || slot < 0 || slot >= SAVEDGAME_NUM_AUTOSAVES) {
        CONSOLE_Printf(2, "Invalid autosave slot, \"%s\"! The slots are 0 to %d.", args[1], SAVEDGAME_NUM_AUTOSAVES - 1);
        return;
    }
    std::vector<uint8_t> bytes;
    const SavedGameRead read = savedgame_ReadFile(int32_t(slot), bytes);
    if (read == SAVEDGAMEREAD_MISSING) {
        CONSOLE_Printf(2, "No autosave in slot %ld!", slot);
        return;
    }
    CSavedGameReader reader(bytes.data(), bytes.size());
    SavedGameHeader header;
    // Only another kind or version is caught here; a damaged file goes on to the load, which
    // reports it as damaged.
    if (read == SAVEDGAMEREAD_OK &&
        savedgame_ReadHeader(reader, SAVEDGAME_AUTOSAVE_MAGIC, header) == SAVEDGAMEREAD_OTHER_KIND) {
        char fileName[260];
        SAVEDGAME_GetFileName(int32_t(slot), fileName);
        CONSOLE_Printf(2, "Saved game \"%s\" is not an autosave of this version!", fileName);
        return;
    }
    // The load reads the file again from storage.
    SAVEDGAME_LoadAutosave(int32_t(slot), false);
}

static ConsoleCommand savedgame_quicksaveCommand("save_quicksave", savedgame_QuicksaveCommand);
static ConsoleCommand savedgame_quickloadCommand("save_quickload", savedgame_QuickloadCommand);
static ConsoleCommand savedgame_loadGameCommand("loadgame", savedgame_LoadGameCommand);
