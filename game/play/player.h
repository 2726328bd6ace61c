// CPlayer: the one player object of a running map, a map object without a
// mesh that carries the inventory, the weapon in hand, health, armour,
// lives, score and the kill-chain counters. It is created from the type
// "Player" at the map's player start; only one exists at a time.
//
// The module is split by concern: player.cpp (the class, its keys, set-up,
// points, weapon and lending), player_damage.cpp (damage, death, landing,
// the chain sounds, "kill_self" and "kill_monsters"), player_tick.cpp (the
// tick, the view and aim turns, secrets), player_input.cpp (the input
// record, axes, movement, use and look), player_spawn.cpp (spawning, the
// carried state, revive and continue), player_save.cpp (saved games) and
// player_access.cpp (what the script commands ask of the player and camera).
#pragma once

#include "core/player_input.h"
#include "game/play/map_object.h"
#include "gfx/matrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct InputEvent;

constexpr uint32_t PLAYER_HISTORY_TICKS = 30;
constexpr uint32_t PLAYER_POSITION_HISTORY = 60;
constexpr uint32_t PLAYER_NUM_RUN_COUNTERS = 7;
// The first extra life, and the score between two more.
constexpr uint32_t PLAYER_FIRST_EXTRA_LIFE = 25000;
constexpr uint32_t PLAYER_EXTRA_LIFE_STEP = 50000;
// Fully crouched: 24 units down, in steps of 3.
constexpr int32_t PLAYER_CROUCH_FLOOR = -0x180000;
constexpr int32_t PLAYER_CROUCH_STEP = 0x30000;
// The weapon matrix blends into a new weapon's over this many ticks.
constexpr uint32_t PLAYER_MATRIX_BLEND_STEPS = 15;

// The player's own flag bits beyond the map object's.
constexpr uint32_t PLAYER_DEAD = 0x10;
constexpr uint32_t PLAYER_TIMEFROZEN = 0x200;

// Damage kinds (the fourth argument of a Damage callback), as values.
constexpr uint32_t DAMAGEKIND_IGNOREARMOR = 0x1;
constexpr uint32_t DAMAGEKIND_FALL = 0x4;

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
    // The stored flags and, in a normal game, the cheats' bits.
    uint32_t GetFlags() const override;
    // Crouching lowers the head.
    int32_t GetHeight() const override;
    // Fully crouched the player is twice as heavy.
    float GetMass() const override;
    // The landing: sound, view dip and rumble by the speed of the fall.
    void HitFloor() override;

    // Makes the weapon current; a mesh weapon with a camera bone then
    // carries the view (its bone's combined matrix in the weapon's frames).
    void SetWeapon(CObject* weapon);
    // Score and points total grow; in a normal game every 50000 points past
    // 25000 give a life.
    void AddPoints(int32_t points);
    // The chain's length, raising the best of the level and of the run.
    void SetKillChainCount(uint32_t count);
    // Turns the view to the target over turnTicks and lets it go at
    // releaseTick.
    void SetViewTarget(CObject* target, uint32_t turnTicks, uint32_t releaseTick);
    // The player's tick (its type's Tick callback).
    void PlayerTick();
    // The damage rules of the player (its type's Damage callback).
    bool Damage(CObject* inflictor, int32_t amount, uint32_t kind);
    // The eye: view height and crouch offset above the feet (below them
    // while the gravity is inverted).
    int32_t GetEyeHeight() const { return viewHeight + crouchOffset; }
    // Idle: no button, no stick; moving: on the ground, upright, with a
    // movement button or stick.
    bool IsIdle() const;
    bool IsMoving() const;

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
    // While not 0 the kill-chain timer stands; the weapon scripts set it
    // with the finisher's progress, and the HUD shows the two as the second
    // chain countdown (hold ticks left of finisherHold).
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
    // Game-pad rumble: strength 0-65535 and ticks, per motor (1 left, 2 right).
    uint32_t vibration1 = 0, vibration1Ticks = 0, vibration2 = 0, vibration2Ticks = 0;
    uint32_t blastGuardTicks = 0;
    // +1 at the start of every player tick; the history slots are tick
    // counter mod 30 and mod 60.
    uint32_t tickCounter = 0;
    uint32_t skillAtCreation = 0;
    uint32_t checkpointScore = 0, checkpointPointsTotal = 0;
    // This tick's kills, gibs and barrel gibs (the HUD counts combos from
    // them and clears them every tick).
    uint32_t chainKills = 0, chainGibs = 0, chainBarrelGibs = 0;
    uint32_t finisherHold = 0;
    uint32_t finisherKills = 0;
    // Achievement fields of the weapon attacks; the no-shot flag stays set
    // while only blades were used.
    uint8_t noShot = 1, pistolStreak = 0;
    uint32_t lastHitscanTick = 0, crusherState = 2, divureState = 2;
    // The run's totals: kills, treasure found, secrets found, monsters,
    // treasure total, secrets total, map ticks.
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

    // Between a saved game's Load and the after-load fix-up.
    std::vector<int32_t> loadedInventory;
    int32_t loadedAimTarget = -1, loadedWeapon = -1, loadedViewTarget = -1;
};

// The player, or null while there is none.
CPlayer* PLAYER_GetPlayer();
// The same player as an object, for the script commands that see objects only.
CObject* PLAYER_GetPlayerObject();
// The object as the player, or null for any other object.
CPlayer* PLAYER_Get(CObject* object);
const CPlayer* PLAYER_Get(const CObject* object);
// Start-up: no player, no camera.
void PLAYER_Construct();

// "%d" below 1000, then groups of three digits with commas.
void PLAYER_FormatNumberWithCommas(uint32_t value, size_t size, char* buffer);
// A time in ticks as minutes, seconds and hundredths, "00:22.01" (the
// hundredths cut toward zero): the one form of every time the game shows,
// the clock, the tally's, the menus' and the leaderboards'.
void PLAYER_FormatTime(uint32_t ticks, size_t size, char* buffer);
// The chain sound of a chain of count kills.
void PLAYER_PlayChainSound(uint32_t count);
// The run no longer started from the episode menu: clears the flag of the
// player when there is one.
void PLAYER_ClearEpisodeRun();
// A lower skill chosen during play lowers the skill the run counts as.
void PLAYER_LowerLowestSkill(int32_t skill);
// The two rumble motors' speeds while their ticks run; 0 otherwise.
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right);
// The player's score; 0 without a player.
int32_t PLAYER_GetScore();
// CPlayer::AddPoints on the player, when there is one.
void PLAYER_AddPoints(int32_t points);
// Clears the kill chain: count, timer, delay, finisher level and holds.
void PLAYER_ClearKillChain(CPlayer& player);

// The input step (player_input.cpp).
// Zeroes the player's input record.
void PLAYER_ClearInput();
// While a map runs and no replay plays: the queued weapon name and the
// button bits of the controls that are down go into the input record.
void PLAYER_ReadInput();
// The player's input record (replay playback writes it); a record of the
// module's own while there is no player.
PlayerInput* PLAYER_GetInputRecord();
void PLAYER_QueueWeaponChange(const char* name);
// Mouse motion and the two sticks; true when the event was used.
bool PLAYER_HandleAxisInput(const InputEvent& event);

// The landing and hurt sounds start their rotations again (tests).
void PLAYER_ResetSoundRotations();
// The death step of a dead player: flags, quadtree, events, turn.
void player_Die(CPlayer& player, uint32_t kind);
// The movement, crouch, bob, jump, use and look of a living player.
void player_Move(CPlayer& player);
// The aim target and the turns towards the view and aim targets.
void player_PickAimTarget(CPlayer& player);
void player_TurnToAimTarget(CPlayer& player);

void PLAYER_LendClass();
