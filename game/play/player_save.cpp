// The player's saved-game record: the map object's record, then the
// player's fields in a fixed order, the inventory as object indices and the
// aim target, the weapon in hand and the view target. A record that does
// not read (a name longer than its field, a count beyond the bytes left, an
// index that names no object) refuses the saved game.
#include "game/play/player.h"

#include "core/memory_file.h"
#include "game/play/saved_record.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cstring>

namespace {

// The fields in stream order, each once for writing and once for reading.
template <class Stream> void player_Fields(CPlayer& p, Stream& s)
{
    s.Byte(p.pistolStreak);
    s.Byte(p.weaponChangeEnabled);
    s.Byte(p.episodeStarted);
    s.Byte(p.zoomChanged);
    s.Byte(p.noShot);
    s.Float(p.zoomAngle);
    for (int twice = 0; twice < 2; ++twice) {
        s.Word(p.armor);
        s.Word(p.baseArmor);
    }
    for (int32_t* field : {&p.crouchOffset, &p.landingDip, &p.landingDipSpeed, &p.maxArmor, &p.armorBonus,
                           &p.maxHealth, &p.healthBonus, &p.maxArmorBonus, &p.maxHealthBonus})
        s.Word(*field);
    s.Word(p.turnStartPitch);
    s.Word(p.bobAmplitude);
    s.Word(p.viewHeight);
    s.Word(p.crusherState);
    s.Word(p.divureState);
    s.Text(p.pendingWeapon);
    for (uint32_t* field : {&p.blastGuardTicks, &p.finisherLevel, &p.finisherHold, &p.tickCounter, &p.nextExtraLife,
                            &p.chainGibs, &p.killChain, &p.killChainTimer, &p.chainKills, &p.lastHitscanTick,
                            &p.vibration1, &p.vibration1Ticks, &p.levelBestChain, &p.skillAtCreation,
                            &p.pointsTotal, &p.checkpointPointsTotal, &p.chainHold, &p.killChainDelay, &p.turnTicks,
                            &p.turnReleaseTick, &p.zoomDuration, &p.continues})
        s.Word(*field);
    s.Word(p.lives);
    s.Word(p.turnStartYaw);
    for (uint32_t* field : {&p.overallBestChain, &p.finisherKills, &p.vibration2, &p.vibration2Ticks, &p.score,
                            &p.checkpointScore})
        s.Word(*field);
    for (uint32_t& counter : p.runCounters)
        s.Word(counter);
    s.Word(p.chainBarrelGibs);
    s.Word(p.turnTick);
    s.Word(p.zoomElapsed);
    s.Word(p.bobSide);
    s.Word(p.bobVertical);
    for (FixedVector& place : p.positionHistory) {
        s.Word(place.x);
        s.Word(place.y);
        s.Word(place.z);
    }
    s.Word(p.zoomState);
}

struct PlayerWriter {
    CMemoryFile& stream;
    void Byte(uint8_t& v) { STREAM_WriteU8(stream, v); }
    void Float(float& v) { STREAM_WriteF32(stream, v); }
    void Word(int32_t& v) { STREAM_WriteU32(stream, uint32_t(v)); }
    void Word(uint32_t& v) { STREAM_WriteU32(stream, v); }
    void Text(char (&text)[32]) { SAVEDRECORD_WriteText(stream, text); }
};

struct PlayerReader {
    CSavedRecord read;
    void Byte(uint8_t& v) { v = read.U8(); }
    void Float(float& v) { v = read.F32(); }
    void Word(int32_t& v) { v = read.I32(); }
    void Word(uint32_t& v) { v = read.U32(); }
    void Text(char (&text)[32]) { read.Text(text); }
};

} // namespace

void player_Save(CObject* object, CMemoryFile& stream)
{
    CPlayer* player = PLAYER_Get(object);
    MAPOBJECT_Save(object, stream);
    if (!player)
        return;
    PlayerWriter writer{stream};
    player_Fields(*player, writer);
    STREAM_WriteU32(stream, uint32_t(player->inventory.size()));
    for (const CObject* item : player->inventory)
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(item)));
    for (const CObject* reference : {player->aimTarget, player->currentWeapon, player->viewTarget})
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(reference)));
}

void player_Load(CObject* object, CMemoryFile& stream)
{
    CPlayer* player = PLAYER_Get(object);
    MAPOBJECT_Load(object, stream);
    if (!player)
        return;
    PlayerReader reader{CSavedRecord(stream, *object, "CPlayer::Load")};
    player_Fields(*player, reader);
    CSavedRecord& read = reader.read;
    const uint32_t count = read.Count(4);
    player->loadedInventory.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = read.Index();
        // An inventory holds items, never "none".
        if (index < 0)
            read.Damaged();
        player->loadedInventory.push_back(index);
    }
    player->loadedAimTarget = read.Index();
    player->loadedWeapon = read.Index();
    player->loadedViewTarget = read.Index();
    player->inventory.clear();
    player->aimTarget = player->currentWeapon = player->viewTarget = nullptr;
    player->weaponBoneMatrix = nullptr;
}

void player_AfterLoad(CObject* object)
{
    MAPOBJECT_AfterLoad(object);
    CPlayer* player = PLAYER_Get(object);
    if (!player)
        return;
    const auto resolve = [object](int32_t& index) {
        CObject* found = SAVEDRECORD_Resolve(index, *object, "CPlayer::AfterLoad");
        index = -1;
        return found;
    };
    for (int32_t& index : player->loadedInventory)
        player->inventory.push_back(resolve(index));
    player->loadedInventory.clear();
    player->aimTarget = resolve(player->loadedAimTarget);
    player->viewTarget = resolve(player->loadedViewTarget);
    CObject* weapon = resolve(player->loadedWeapon);
    // The view blend of the saved moment is not kept: the weapon's bone
    // carries the view again at once.
    const uint32_t blendTick = player->matrixBlendTick, blendSteps = player->matrixBlendSteps;
    player->SetWeapon(weapon);
    player->matrixBlendTick = blendTick;
    player->matrixBlendSteps = blendSteps;
}
