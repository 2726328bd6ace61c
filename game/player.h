// CPlayer: the one player object of a running map, a map object without a
// mesh that carries the inventory, the weapon in hand, health, armour,
// lives, score and the kill-chain counters. It is created from the type
// "Player" at the map's player start; only one exists at a time.
#pragma once

#include "core/player_input.h"
#include "game/map_object.h"
#include "platform/gfx/matrix.h"

#include <cstdint>
#include <vector>

constexpr uint32_t PLAYER_HISTORY_TICKS = 30;
constexpr uint32_t PLAYER_POSITION_HISTORY = 60;
constexpr uint32_t PLAYER_NUM_RUN_COUNTERS = 7;
// The first extra life, and the score between two more.
constexpr uint32_t PLAYER_FIRST_EXTRA_LIFE = 25000;
constexpr uint32_t PLAYER_EXTRA_LIFE_STEP = 50000;

// What the player's type's default instance gives the player beyond the
// map object's part.
struct PlayerDefaults {
    MapObjectDefaults base;
    int32_t viewHeight;
    int32_t baseHealth, maxHealth, maxHealthBonus;
    int32_t baseArmor, maxArmor, maxArmorBonus;
};

class CPlayer : public CMapObject {
public:
    ~CPlayer() override;
    // The map object's set-up, the type's player values, and a new run's
    // counters: weapon changes allowed, lives by game mode, the first extra
    // life at 25000.
    void Initialize() override;
    bool IsDynamicallyLit() const override { return true; }
    // Makes the weapon current; a mesh weapon with a camera bone then
    // carries the view (its bone's combined matrix in the weapon's frames).
    void SetWeapon(CObject* weapon);
    // Score and points total grow; in a normal game every 50000 points past
    // 25000 give a life.
    void AddPoints(int32_t points);
    // The chain's length, raising the best of the level and of the run.
    void SetKillChainCount(uint32_t count);

    PlayerInput input = {};
    int32_t crouchOffset = 0;   // 0 standing, down to -24 units
    int32_t viewHeight = 0;     // eye height above the feet
    int32_t landingDip = 0, landingDipSpeed = 0;
    int32_t bobSide = 0, bobVertical = 0, bobAmplitude = 0;
    CObject* currentWeapon = nullptr;
    uint8_t weaponChangeEnabled = 1;
    char pendingWeapon[32] = "";
    int32_t armor = 0, baseArmor = 0, maxArmor = 0, maxArmorBonus = 0;
    int32_t baseHealth = 0, maxHealth = 0, maxHealthBonus = 0;
    int32_t healthBonus = 0, armorBonus = 0;
    int32_t lives = 0;
    uint32_t score = 0, pointsTotal = 0;
    uint32_t nextExtraLife = PLAYER_FIRST_EXTRA_LIFE;
    uint32_t killChain = 0, levelBestChain = 0, overallBestChain = 0;
    uint32_t killChainTimer = 0, killChainDelay = 0;
    uint32_t finisherLevel = 0;
    float finisherPhase = 0;
    uint32_t chainHold = 0;
    CObject* viewTarget = nullptr;
    CObject* aimTarget = nullptr;
    // The script view turn and the aim turn.
    uint32_t turnStartYaw = 0, turnStartPitch = 0, turnTick = 0, turnTicks = 0, turnReleaseTick = 0;
    // View zoom: state (0 none, 1 zooming in, 2 zooming out), the zoomed
    // field of view (degrees), ticks run and the zoom's length, and the flag
    // that asks the renderer for a new projection (it clears it).
    uint32_t zoomState = 0;
    float zoomAngle = 0;
    uint32_t zoomElapsed = 0, zoomDuration = 0;
    uint8_t zoomChanged = 1;
    const GfxMatrix* weaponBoneMatrix = nullptr;
    uint32_t matrixBlendTick = 0, matrixBlendSteps = 0;
    GfxMatrix currentMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    GfxMatrix previousMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Game-pad rumble: strength 0-65535 and ticks, per motor.
    uint32_t vibration1 = 0, vibration1Ticks = 0, vibration2 = 0, vibration2Ticks = 0;
    uint32_t blastGuardTicks = 0;
    // +1 at the start of every player tick; the history slots are tick
    // counter mod 30 and mod 60.
    uint32_t tickCounter = 0;
    uint32_t skillAtCreation = 0;
    uint32_t checkpointScore = 0, checkpointPointsTotal = 0;
    uint32_t chainKills = 0, chainGibs = 0, chainBarrelGibs = 0;
    uint32_t finisherHold = 0;
    uint32_t finisherKills = 0;
    // Achievement fields of the weapon attacks.
    uint8_t noShot = 1, pistolStreak = 0;
    uint32_t lastHitscanTick = 0, crusherState = 2, divureState = 2;
    uint32_t runCounters[PLAYER_NUM_RUN_COUNTERS] = {};
    uint32_t continues = 0;
    uint8_t episodeStarted = 0;
    // Per tick: the movement asked for (forward, strafe, vertical) and the
    // turning (yaw delta, pitch delta, scaled forward).
    int32_t moveHistory[PLAYER_HISTORY_TICKS][3] = {};
    int32_t turnHistory[PLAYER_HISTORY_TICKS][3] = {};
    FixedVector positionHistory[PLAYER_POSITION_HISTORY] = {};
    // The items it carries.
    std::vector<CObject*> inventory;
};

// The player, or null while there is none.
CPlayer* PLAYER_GetPlayer();
// Start-up: no player.
void PLAYER_Construct();

void PLAYER_LendClass();
