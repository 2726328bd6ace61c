// What the map module asks of the modules above the world: the script
// runtimes, the gameplay code and the front end's screens. The game
// program's start-up installs them (MAIN_InstallHooks); tests install their
// own. Every hook starts as a neutral step, so a test that runs the world
// without the modules above leaves their part of a map load or change
// undone and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

class CMemoryFile;
class CObject;
struct DecalPiece;
struct FixedVector;
struct TextureRecord;

// The whole-file check of a map file, before any of it is kept.
enum MapFileCheck { MAPCHECK_OK, MAPCHECK_OTHER_FORMAT, MAPCHECK_DAMAGED };

struct MapHooks {
    // The map file codec: MAPCHECK_OK for a sound map of the current
    // format; otherwise message holds the codec's report naming caller and
    // the map. Without the codec every file goes on to the loader's own
    // checks.
    MapFileCheck (*checkMapFile)(const uint8_t* bytes, size_t size, const char* caller, const char* name,
                                 char* message, size_t messageSize) =
        [](const uint8_t*, size_t, const char*, const char*, char*, size_t) { return MAPCHECK_OK; };

    // Script runtimes.
    // AISCRIPT_SendEvent: runs the receiver's event block of that name.
    void (*aiSendEvent)(CObject* receiver, CObject* activator, const char* event) = [](CObject*, CObject*,
                                                                                       const char*) {};
    // Compiles the map's script as the map script record of the map and
    // resets the map's script state. The text is malloc'ed and terminated;
    // the hook takes it.
    void (*loadMapScript)(char* text, const char* mapName) = [](char* text, const char*) { free(text); };
    // Map unload: frees the map script record, stops every running map
    // script function and resets the map's script state.
    void (*unloadMapScript)() = [] {};
    // MAPSCRIPT_ExecuteOpenFunctions, MAPSCRIPT_LoadState.
    void (*executeOpenFunctions)() = [] {};
    void (*loadMapScriptState)(CMemoryFile& stream) = [](CMemoryFile&) {};
    // GAMESCRIPT_SendEvent, GAMESCRIPT_SetFreezeAction,
    // GAMESCRIPT_GetFreezeAction, GAMESCRIPT_LoadState.
    void (*gameScriptSendEvent)(const char* event) = [](const char*) {};
    void (*gameScriptSetFreezeAction)(uint32_t flags) = [](uint32_t) {};
    uint32_t (*gameScriptGetFreezeAction)() = [] { return 0u; };
    void (*gameScriptLoadState)(CMemoryFile& stream) = [](CMemoryFile&) {};

    // Gameplay.
    // PLAYER_SpawnPlayer, PLAYER_ApplyCarriedState, PLAYER_ClearCarriedState.
    void (*spawnPlayer)() = [] {};
    void (*applyCarriedState)() = [] {};
    void (*clearCarriedState)() = [] {};
    // Clears the player's episode-run flag when a player exists.
    void (*clearEpisodeRun)() = [] {};
    // LIGHT_AssignLights: every light attaches itself to the faces and
    // groups it reaches, for the lightmap (true) or for play (false).
    void (*assignLights)(bool forLightmap) = [](bool) {};
    // LIGHT_LinkLightsToObjects.
    void (*linkLightsToObjects)() = [] {};
    // DECAL_BuildDecalGeometry: projects the decal onto the faces around
    // the point; false when no face takes it.
    bool (*buildDecalGeometry)(CObject* decal, uint32_t faceIndex, const FixedVector& point, int32_t random) =
        [](CObject*, uint32_t, const FixedVector&, int32_t) { return false; };
    // The decal's face index (-1 none), its radius (16.16), and the shift of
    // its vertices (map units).
    void (*setDecalFace)(CObject* decal, int32_t faceIndex) = [](CObject*, int32_t) {};
    int32_t (*decalRadius)(const CObject* decal) = [](const CObject*) { return 0; };
    void (*offsetDecal)(CObject* decal, const float offset[3]) = [](CObject*, const float[3]) {};
    // The decal's geometry on its face; null when it has none.
    const DecalPiece* (*decalPiece)(const CObject* decal) = [](const CObject*) -> const DecalPiece* {
        return nullptr;
    };

    // Front end and persistence.
    void (*loadingLoadImages)() = [] {};
    void (*loadingPickTipAndImage)() = [] {};
    void (*loadingFinish)() = [] {};
    bool (*loadingIsFadingOut)() = [] { return false; };
    void (*loadingFreeImages)() = [] {};
    void (*screenFlash)(uint8_t fadeOut, uint32_t colour, uint32_t ticks) = [](uint8_t, uint32_t, uint32_t) {};
    void (*intermissionInitMedalCap)() = [] {};
    void (*intermissionCapMedal)(uint32_t tier) = [](uint32_t) {};
    void (*intermissionAddSecretTotal)() = [] {};
    uint32_t (*intermissionGetSecretTotal)() = [] { return 0u; };
    void (*intermissionResetMonsters)() = [] {};
    void (*intermissionResetTreasureTotal)() = [] {};
    void (*intermissionLoadStats)(CMemoryFile& stream) = [](CMemoryFile&) {};
    void (*intermissionStart)(const char* nextMap) = [](const char*) {};
    void (*intermissionReset)() = [] {};
    uint32_t (*intermissionGetState)() = [] { return 0u; };
    void (*titleStart)() = [] {};
    void (*titleStop)() = [] {};
    void (*creditsStart)(uint32_t flag) = [](uint32_t) {};
    void (*creditsStop)() = [] {};
    void (*gameOverStop)() = [] {};
    void (*cutsceneStop)() = [] {};
    uint32_t (*cutsceneGetState)() = [] { return 0u; };
    void (*cutsceneSetNewMapCutscene)(const char* name) = [](const char*) {};
    void (*storyboardStart)(const char* storyboard, const char* mapName) = [](const char*, const char*) {};
    void (*storyboardStop)() = [] {};
    void (*menuCloseAll)() = [] {};
    void (*hudReset)() = [] {};
    void (*hudShowMessage)(const char* text, TextureRecord* texture, int32_t slot, int32_t value) =
        [](const char*, TextureRecord*, int32_t, int32_t) {};
    bool (*hudLoadFromQuicksave)(CMemoryFile& stream) = [](CMemoryFile&) { return true; };
    uint32_t (*replayRecordingState)() = [] { return 0u; };
    void (*replayDiscardRecording)() = [] {};
    uint32_t (*replayPlaybackState)() = [] { return 0u; };
    void (*replayStopPlayback)() = [] {};
    void (*deleteQuicksave)() = [] {};
};

void MAP_SetHooks(const MapHooks& hooks);
const MapHooks& MAP_GetHooks();
