/*
 * Implements the player object and keeps the single current player in player_current.
 * player_Create sets it, and the destructor or PLAYER_Construct clears it. Initialize copies
 * health, armour and view height from the type's PlayerDefaults, then resets every run and life
 * value, deciding lives by game mode and the title's lives code. Outside game mode 0 the cheats
 * add no flags and points award no lives. Within mode 0, GetFlags ORs cheat flags over the stored
 * ones and AddPoints awards extra lives in steps. The removal callback moves weapon, view, aim and
 * inventory references onto the replacement. PLAYER_LendClass layers these callbacks over the map
 * object's on the built-in "Player" type.
 */
#include "game/play/player.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/parser.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/camera.h"
#include "game/play/cheats.h"
#include "game/play/deferred_work.h"
#include "game/play/map_object.h"
#include "game/play/weapon_object.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The default instance is read as PlayerDefaults, but instanceSize is sizeof(CPlayer). The
// defaults must fit within the object's size.
static_assert(sizeof(CPlayer) >= sizeof(PlayerDefaults), "the default instance holds the player's defaults");

// The only player. player_Create sets it; the destructor and PLAYER_Construct clear it.
static CPlayer* player_current = nullptr;

// SetWeapon compares this byte for byte to tell whether a matrix was ever set.
static const GfxMatrix player_IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

CPlayer* PLAYER_GetPlayer()
{
    return player_current;
}

CObject* PLAYER_GetPlayerObject()
{
    return player_current;
}

CPlayer* PLAYER_Get(CObject* object)
{
    return dynamic_cast<CPlayer*>(object);
}

const CPlayer* PLAYER_Get(const CObject* object)
{
    return dynamic_cast<const CPlayer*>(object);
}

void PLAYER_Construct()
{
    player_current = nullptr;
    // Only forgets the pointer; no player is deleted here.
    CAMERA_Forget();
}

CPlayer::~CPlayer()
{
    // Only the destruction of the current player clears the pointer and drops deferred work.
    if (player_current != this)
        return;
    player_current = nullptr;
    // A map that goes before its first tick leaves nothing for the next.
    DEFERRED_Drop();
}

static PlayerDefaults* player_Defaults(const ObjectType* type)
{
    // Null unless the type has map object defaults and is of the built-in player kind.
    return MAPOBJECT_GetDefaults(type) && OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER))
               ? reinterpret_cast<PlayerDefaults*>(type->defaultInstance.get())
               : nullptr;
}

void CPlayer::Initialize()
{
    CMapObject::Initialize();
    // Without defaults, health, armour and view height keep their previous values.
    if (const PlayerDefaults* defaults = player_Defaults(type)) {
        viewHeight = defaults->viewHeight;
        baseHealth = defaults->baseHealth;
        maxHealth = defaults->maxHealth;
        maxHealthBonus = defaults->maxHealthBonus;
        baseArmor = defaults->baseArmor;
        maxArmor = defaults->maxArmor;
        maxArmorBonus = defaults->maxArmorBonus;
    }
    weaponChangeEnabled = 1;
    aimTarget = viewTarget = nullptr;
    turnStartYaw = turnStartPitch = turnTick = turnTicks = turnReleaseTick = 0;
    pendingWeapon[0] = 0;
    memset(moveHistory, 0, sizeof(moveHistory));
    memset(turnHistory, 0, sizeof(turnHistory));
    memset(positionHistory, 0, sizeof(positionHistory));
    input = {};
    vibration1 = vibration1Ticks = vibration2 = vibration2Ticks = 0;
    currentMatrix = previousMatrix = player_IDENTITY;
    lives = 3;
    // In game mode 0 the player gets 3 lives, or 30 when the lives code was entered. The code is
    // consumed then, so it serves one player. Any other mode gives 0.
    if (GAME_GetGameMode() != 0) {
        lives = 0;
    } else if (TITLE_GetLivesCodeEntered()) {
        lives = 30;
        TITLE_SetLivesCodeEntered(false);
    }
    score = pointsTotal = 0;
    armor = 0;
    killChain = levelBestChain = overallBestChain = killChainTimer = killChainDelay = 0;
    chainKills = chainGibs = chainBarrelGibs = finisherKills = 0;
    nextExtraLife = PLAYER_FIRST_EXTRA_LIFE;
    // PLAYER_LowerLowestSkill can only lower this value afterwards.
    skillAtCreation = uint32_t(gm_skill.GetValue());
    episodeStarted = MENU_GetEpisodeStarted();
    // The menu's flag is taken and cleared, so only the first player created after it was set sees
    // it.
    MENU_SetEpisodeStarted(0);
    noShot = 1;
    lastHitscanTick = 0;
    crusherState = divureState = 2;
}

uint32_t CPlayer::GetFlags() const
{
    uint32_t word = mapFlags;
    // In any mode but 0 the cheats add nothing. Ghost implies fly and adds no collision in both
    // directions.
    if (GAME_GetGameMode() != 0)
        return word;
    if (cht_invulnerable.GetValue())
        word |= MAPOBJECT_IMMUNETODAMAGE;
    if (cht_fly.GetValue())
        word |= MAPOBJECT_NOGRAVITY;
    if (cht_ghost.GetValue())
        word |= MAPOBJECT_NOGRAVITY | MAPOBJECT_NOCOLLISION | MAPOBJECT_NOCOLLISIONAGAINST;
    if (cht_freeze.GetValue())
        word |= MAPOBJECT_NOFREEZE;
    if (cht_notarget.GetValue())
        word |= MAPOBJECT_NOTARGET;
    return word;
}

int32_t CPlayer::GetHeight() const
{
    const int32_t h = crouchOffset + height;
    // With crouchOffset -16 and height 56 the result is 40, or -40 under inverted gravity.
    return gravityMode == GRAVITY_INVERTED ? -h : h;
}

float CPlayer::GetMass() const
{
    // Mass doubles once crouchOffset reaches PLAYER_CROUCH_FLOOR or below.
    return crouchOffset <= PLAYER_CROUCH_FLOOR ? mass * 2.0f : mass;
}

void CPlayer::AddPoints(int32_t points)
{
    // Negative points lower both totals through unsigned wraparound.
    score += uint32_t(points);
    pointsTotal += uint32_t(points);
    // The sound, message and flash happen once per call, however many lives are earned.
    if (GAME_GetGameMode() != 0 || score < nextExtraLife)
        return;
    SOUND_PlaySoundEffect("extralife.wav", nullptr, 1.0f, 0, 0, 0, 0);
    HUD_ShowMessage("Extra life!", nullptr, 0, 0);
    HUD_FlashCounter(0);
    // The threshold moves up by PLAYER_EXTRA_LIFE_STEP per life. A score that passes two
    // thresholds at once earns two lives.
    while (score >= nextExtraLife) {
        ++lives;
        nextExtraLife += PLAYER_EXTRA_LIFE_STEP;
    }
}

void CPlayer::SetKillChainCount(uint32_t count)
{
    killChain = count;
    if (count > levelBestChain) {
        levelBestChain = count;
        // The overall best is tested only when the level best rises.
        if (count > overallBestChain)
            overallBestChain = count;
    }
}

static bool player_IsIdentity(const GfxMatrix& matrix)
{
    return memcmp(&matrix, &player_IDENTITY, sizeof(GfxMatrix)) == 0;
}

void CPlayer::SetWeapon(CObject* weapon)
{
    // The view blends from where it is now into the new weapon's.
    if (matrixBlendSteps != 0) {
        GfxMatrix blended;
        RENDERER_InterpolateMatrix(&blended, weaponBoneMatrix, this);
        previousMatrix = blended;
    } else if (!player_IsIdentity(currentMatrix)) {
        previousMatrix = currentMatrix;
    }
    matrixBlendTick = 0;
    // Every weapon change restarts the blend, even for a null weapon.
    matrixBlendSteps = PLAYER_MATRIX_BLEND_STEPS;

    currentWeapon = weapon;
    // Cleared first, so a non-mesh weapon, a weapon without a camera bone, or a bone that is not
    // found leaves it null. When found, it points into the weapon's frame copy.
    weaponBoneMatrix = nullptr;
    const CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(weapon);
    if (meshWeapon && meshWeapon->cameraBone[0])
        if (const MeshFrame* bone =
                static_cast<const MeshFrame*>(GFX_FrameFind(meshWeapon->frameCopy, meshWeapon->cameraBone)))
            weaponBoneMatrix = &bone->combinedMatrix;
}

void CPlayer::SetViewTarget(CObject* target, uint32_t ticks, uint32_t releaseTick)
{
    viewTarget = target;
    // The turn starts from the current yaw and pitch, with turnTick back at 0.
    turnStartYaw = angles[0];
    turnStartPitch = angles[1];
    turnTick = 0;
    turnTicks = ticks;
    turnReleaseTick = releaseTick;
}

bool CPlayer::IsIdle() const
{
    // While script freezes the player's input, the player never counts as idle.
    if (GAMESCRIPT_GetFreezeAction() & FREEZE_PLAYER_INPUT)
        return false;
    return input.buttons == 0 && input.strafe == 0 && input.forward == 0;
}

bool CPlayer::IsMoving() const
{
    // A player with no standing face and no standing object, or one crouching, never counts as
    // moving.
    if ((standingFace == -1 && !standingObject) || crouchOffset != 0)
        return false;
    const uint32_t moving = PLAYERBUTTON_FORWARD | PLAYERBUTTON_STRAFELEFT | PLAYERBUTTON_BACK |
                            PLAYERBUTTON_STRAFERIGHT;
    return (input.buttons & moving) || input.strafe != 0 || input.forward != 0;
}

void PLAYER_ClearKillChain(CPlayer& player)
{
    player.killChain = player.killChainTimer = player.killChainDelay = 0;
    player.finisherLevel = player.chainHold = player.finisherHold = 0;
    player.finisherPhase = 0;
}

void PLAYER_FormatNumberWithCommas(uint32_t value, size_t size, char* buffer)
{
    // 1000005 gives "1,000,005" because inner groups are zero-padded. A 32-bit value needs at most
    // four groups.
    if (value < 1000)
        snprintf(buffer, size, "%u", value);
    else if (value < 1000000)
        snprintf(buffer, size, "%u,%03u", value / 1000, value % 1000);
    else if (value < 1000000000)
        snprintf(buffer, size, "%u,%03u,%03u", value / 1000000, value / 1000 % 1000, value % 1000);
    else
        snprintf(buffer, size, "%u,%03u,%03u,%03u", value / 1000000000, value / 1000000 % 1000, value / 1000 % 1000,
                 value % 1000);
}

void PLAYER_FormatTime(uint32_t ticks, size_t size, char* buffer)
{
    // At 60 ticks per second, 3725 ticks give "01:02.08". Minutes past 99 widen the field.
    snprintf(buffer, size, "%02u:%02u.%02u", ticks / 3600, ticks / 60 % 60, ticks % 60 * 100 / 60);
}

void PLAYER_ClearEpisodeRun()
{
    if (player_current)
        player_current->episodeStarted = 0;
}

void PLAYER_LowerLowestSkill(int32_t skill)
{
    // Negative skills are ignored, and the value only ever goes down.
    if (player_current && skill >= 0 && uint32_t(skill) < player_current->skillAtCreation)
        player_current->skillAtCreation = uint32_t(skill);
}

void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right)
{
    left = right = 0;
    if (!player_current)
        return;
    // Each motor reports only while its tick count is non-zero, clamped to 0xFFFF.
    if (player_current->vibration1Ticks != 0)
        left = uint16_t(std::min<uint32_t>(player_current->vibration1, 0xFFFF));
    if (player_current->vibration2Ticks != 0)
        right = uint16_t(std::min<uint32_t>(player_current->vibration2, 0xFFFF));
}

void PLAYER_AddPoints(int32_t points)
{
    if (player_current)
        player_current->AddPoints(points);
}

int32_t PLAYER_GetScore()
{
    // With no player the score is 0.
    return player_current ? int32_t(player_current->score) : 0;
}

// ---------------------------------------------------------------------------
// Definition keys.

static bool player_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    // Only the player's types parse with this; the built-in types are not
    // resolved yet while the definitions are read.
    if (!type || !type->defaultInstance)
        return false;
    // Cast without a kind check, because the built-in types are not yet resolved.
    PlayerDefaults* defaults = reinterpret_cast<PlayerDefaults*>(type->defaultInstance.get());
    // Truncates toward zero: "1.5" gives 98304.
    const auto fixed = [](const char* text) { return int32_t(atof(text) * 65536.0); };
    if (TEXT_EqualNoCase(key, "speed")) {
        const int32_t walking = fixed(value);
        // One value sets all three base speeds.
        std::fill(defaults->base.speed, defaults->base.speed + 3, walking);
    } else if (TEXT_EqualNoCase(key, "basehealth")) {
        defaults->baseHealth = atoi(value);
    } else if (TEXT_EqualNoCase(key, "maxhealth")) {
        defaults->maxHealth = atoi(value);
    } else if (TEXT_EqualNoCase(key, "maxmaxhealthbonus")) {
        defaults->maxHealthBonus = atoi(value);
    } else if (TEXT_EqualNoCase(key, "basearmor")) {
        defaults->baseArmor = atoi(value);
    } else if (TEXT_EqualNoCase(key, "maxarmor")) {
        defaults->maxArmor = atoi(value);
    } else if (TEXT_EqualNoCase(key, "maxmaxarmorbonus")) {
        defaults->maxArmorBonus = atoi(value);
    } else if (TEXT_EqualNoCase(key, "viewheight")) {
        defaults->viewHeight = fixed(value);
    } else if (TEXT_EqualNoCase(key, "+") || TEXT_EqualNoCase(key, "-")) {
        const char* flag = PARSER_PeekToken();
        // Only "picksupitems" is handled here. Any other flag word goes to the ancestors
        // unconsumed, and fails when tryParents is false.
        if (!flag || !TEXT_EqualNoCase(flag, "picksupitems"))
            return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, player_ParseEntry);
        PARSER_NextToken();
        if (key[0] == '+')
            defaults->base.flags |= MAPOBJECT_COLLECTS;
        else
            defaults->base.flags &= ~MAPOBJECT_COLLECTS;
    } else {
        // Unknown keys go to the ancestor types only when tryParents allows it.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, player_ParseEntry);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lending.

// One player at a time: a second asks for the one there is.
static CObject* player_Create(ObjectType* type)
{
    // A second creation returns the existing player unchanged, whatever its type.
    if (player_current) {
        CONSOLE_Printf(2, "%s: WARNING! Player object already exists!", "CPlayer::Create");
        return player_current;
    }
    CPlayer* player = new CPlayer;
    player->inventory.clear();
    // The pointer is set before Initialize runs.
    player_current = player;
    player->type = type;
    player->Initialize();
    return player;
}

static void player_Delete(CObject* object)
{
    delete PLAYER_Get(object);
}

static void player_Init(CObject* object)
{
    if (CPlayer* player = PLAYER_Get(object))
        player->Initialize();
}

static void player_Tick(CObject* object)
{
    static_cast<CPlayer*>(object)->PlayerTick();
}

static bool player_Damage(CObject* object, CObject* inflictor, int32_t amount, uint32_t kind)
{
    CPlayer* player = PLAYER_Get(object);
    // An object that is not a player takes no damage.
    return player && player->Damage(inflictor, amount, kind);
}

static void player_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CPlayer* player = PLAYER_Get(object);
    if (!player)
        return;
    // The base map object handles its own references first.
    player->ObjectRemoved(removed, replacement);
    if (player->currentWeapon == removed)
        player->SetWeapon(replacement);
    // Nothing may keep aiming at or looking at what is gone.
    if (player->viewTarget == removed)
        player->viewTarget = replacement;
    if (player->aimTarget == removed)
        player->aimTarget = replacement;
    // Inventory entries are replaced in place, or erased when there is no replacement.
    if (replacement)
        std::replace(player->inventory.begin(), player->inventory.end(), removed, replacement);
    else
        std::erase(player->inventory, removed);
}

void player_Save(CObject* object, CMemoryFile& stream);
void player_Load(CObject* object, CMemoryFile& stream);
void player_AfterLoad(CObject* object);

void PLAYER_LendClass()
{
    static const ObjectTypeClass playerClass = {
        [](ObjectType& type) {
            // Map object callbacks are installed first, and the player's override them. Callbacks
            // not named here keep the map object's.
            MAPOBJECT_SetCallbacks(type);
            type.ParseEntry = player_ParseEntry;
            type.Create = player_Create;
            type.Delete = player_Delete;
            type.Init = player_Init;
            type.Tick = player_Tick;
            type.Damage = player_Damage;
            type.Save = player_Save;
            type.Load = player_Load;
            type.AfterLoad = player_AfterLoad;
            type.ObjectRemoved = player_ObjectRemoved;
            // The static_assert above keeps PlayerDefaults within this size.
            type.instanceSize = sizeof(CPlayer);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("Player", &playerClass);
    // The camera's class is lent together with the player's.
    CAMERA_LendClass();
}
