// Spawners: an invisible object that holds a list of object types and
// creates them one after another where it stands, when its AI script asks
// ("spawnertryspawn"). The map script fills the list ("loadspawnerobject");
// every object a spawner makes becomes its child and takes the spawner's
// spawn tag as its own tag, so that the map script can wait for it.
#pragma once

#include "game/play/map_object.h"

#include <cstdint>
#include <vector>


class CSpawnerObject : public CMapObject {
public:
    // The map object's set-up; the next spawn is the list's first and the
    // spawn tag 0. The list itself stays.
    void Initialize() override;
    // The spawn tag after the common record.
    void ReadMapTail(CMemoryFile& record) override;
    // Loads the meshes, then the textures, of everything the spawner can
    // make: each type's own precache on a passing object of the type, which
    // is gone again before the map starts.
    void PrecacheMesh() override;
    void PrecacheTexture() override;

    std::vector<ObjectType*> spawnTypes;
    uint32_t spawnIndex = 0; // the list's entry the next spawn makes
    uint16_t spawnTag = 0;   // of the map record: the tag of what it spawns
};

// Lends CSpawnerObject to "SpawnerObject".
void SPAWNER_LendClass();
// What the script commands ask of a spawner: its spawn list and what a
// spawn takes from it. Each does nothing (or answers none) for any other
// object.
int32_t SPAWNER_GetNumSpawnTypes(const CObject* spawner);
ObjectType* SPAWNER_GetSpawnType(const CObject* spawner, int32_t index);
uint32_t SPAWNER_GetSpawnIndex(const CObject* spawner);
void SPAWNER_SetSpawnIndex(CObject* spawner, uint32_t index);
// The spawner's byte that every object it spawns takes.
void SPAWNER_CopySpawnerByte(CObject* spawned, const CObject* spawner);
// Spawners and patrols of the map commands.
void SPAWNER_AddSpawnType(CObject* spawner, ObjectType* type);
