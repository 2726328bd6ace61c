/*
 * Keeps the one current player object and sets it up. PLAYER_LendClass registers player_Create as
 * the "Player" class's Create; it makes at most one CPlayer and stores it in a file-level pointer.
 * PLAYER_GetPlayer answers that pointer, and the destructor clears it. Initialize copies the
 * type's player defaults and resets the run counters. player_ObjectRemoved moves the player's
 * weapon, targets and inventory off an object that leaves the world, and PLAYER_FillScriptAccess
 * gives scripts read access that first checks the object with dynamic_cast.
 */
#include "game/player.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/sound.h"
#include "game/game_services.h"
#include "game/map_object_access.h"
#include "game/pending_gameplay.h"
#include "game/weapon_object.h"
#include "world/mesh.h"
#include "world/object_type.h"

#include <algorithm>
#include <cstring>

// player_Defaults reads the type's default instance as a PlayerDefaults, and that instance is
// sized by instanceSize (sizeof(CPlayer)), so the struct must fit inside a CPlayer.
static_assert(sizeof(CPlayer) >= sizeof(PlayerDefaults), "the default instance holds the player's defaults");

// player_Create sets this, and PLAYER_Construct or the destructor of this same object clears it.
static CPlayer* player_current = nullptr;

CPlayer* PLAYER_GetPlayer()
{
    return player_current;
}

void PLAYER_Construct()
{
    player_current = nullptr;
}

CPlayer::~CPlayer()
{
    // Only the registered player clears the pointer, so destroying any other CPlayer leaves it in
    // place.
    if (player_current == this)
        player_current = nullptr;
}

static const PlayerDefaults* player_Defaults(const ObjectType* type)
{
    // This is null when the type has no map-object defaults; Initialize then keeps the header's
    // zero health, armour and view height.
    return MAPOBJECT_GetDefaults(type) ? reinterpret_cast<const PlayerDefaults*>(type->defaultInstance.get())
                                       : nullptr;
}

void CPlayer::Initialize()
{
    CMapObject::Initialize();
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
    currentMatrix = previousMatrix = GfxMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    const ScriptServiceAccess& services = SCRIPTACCESS_Services();
    // In game mode 0 the player gets 3 lives, or 30 when the lives code was entered; that flag is
    // then cleared, so it serves one player only. Any other mode gives 0 lives.
    lives = 3;
    if (GAME_GetGameMode() != 0) {
        lives = 0;
    } else if (services.GetLivesCodeEntered && services.GetLivesCodeEntered()) {
        lives = 30;
        GAME_Service(services.SetLivesCodeEntered, false);
    }
    score = pointsTotal = 0;
    armor = 0;
    killChain = levelBestChain = overallBestChain = killChainTimer = killChainDelay = 0;
    chainKills = chainGibs = chainBarrelGibs = finisherKills = 0;
    nextExtraLife = PLAYER_FIRST_EXTRA_LIFE;
    skillAtCreation = uint32_t(gm_skill.GetValue());
    // The episode-started flag is read once and then reset, so only this player sees it set.
    episodeStarted = services.GetEpisodeStarted ? services.GetEpisodeStarted() : 0;
    GAME_Service(services.SetEpisodeStarted, uint8_t(0));
    noShot = 1;
    lastHitscanTick = 0;
    crusherState = divureState = 2;
}

void CPlayer::AddPoints(int32_t points)
{
    score += uint32_t(points);
    pointsTotal += uint32_t(points);
    // In other game modes, or below the threshold, points only accumulate, with no sound or
    // message.
    if (GAME_GetGameMode() != 0 || score < nextExtraLife)
        return;
    const ScriptServiceAccess& services = SCRIPTACCESS_Services();
    SOUND_PlaySoundEffect("extralife.wav", nullptr, 1.0f, 0, 0, 0, 0);
    GAME_Service(services.ShowHudMessage, "Extra life!", static_cast<TextureRecord*>(nullptr), 0, 0);
    GAME_Service(services.FlashCounter, 0);
    // The loop grants one life per threshold crossed. For example, a score of 24000 plus 80000
    // reaches 104000, which passes 25000 and 75000: that gives two lives, and nextExtraLife
    // becomes 125000. The sound and message still play only once.
    while (score >= nextExtraLife) {
        ++lives;
        nextExtraLife += PLAYER_EXTRA_LIFE_STEP;
    }
}

void CPlayer::SetKillChainCount(uint32_t count)
{
    killChain = count;
    // The overall best is checked only when the level best rises, because both are raised together
    // here.
    if (count > levelBestChain) {
        levelBestChain = count;
        if (count > overallBestChain)
            overallBestChain = count;
    }
}

void CPlayer::SetWeapon(CObject* weapon)
{
    currentWeapon = weapon;
    // This is cleared first, so a null weapon, a weapon without a mesh or one without a bone
    // leaves no matrix from the previous weapon.
    weaponBoneMatrix = nullptr;
    const CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(weapon);
    // The stored pointer aims into the weapon's frame copy and is only as valid as that copy.
    if (meshWeapon && meshWeapon->cameraBone[0])
        if (const MeshFrame* bone =
                static_cast<const MeshFrame*>(GFX_FrameFind(meshWeapon->frameCopy, meshWeapon->cameraBone)))
            weaponBoneMatrix = &bone->combinedMatrix;
}

// One player at a time: a second asks for the one there is.
static CObject* player_Create(ObjectType* type)
{
    // A second request returns the existing player, and its type argument is ignored.
    if (player_current) {
        CONSOLE_Printf(2, "%s: WARNING! Player object already exists!", "CPlayer::Create");
        return player_current;
    }
    CPlayer* player = new CPlayer;
    player->inventory.clear();
    // The player is registered before Initialize, so code run during set-up already finds it
    // through PLAYER_GetPlayer.
    player_current = player;
    player->type = type;
    player->Initialize();
    return player;
}

static void player_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    // The callback can be handed any object, and anything that is not a player is ignored.
    CPlayer* player = dynamic_cast<CPlayer*>(object);
    if (!player)
        return;
    player->ObjectRemoved(removed, replacement);
    // SetWeapon is used instead of a plain assignment so the camera-bone matrix is looked up again
    // for the replacement.
    if (player->currentWeapon == removed)
        player->SetWeapon(replacement);
    if (player->viewTarget == removed)
        player->viewTarget = replacement;
    if (player->aimTarget == removed)
        player->aimTarget = replacement;
    // With a replacement, every inventory entry of the removed object is swapped; without one,
    // every entry is erased.
    if (replacement)
        std::replace(player->inventory.begin(), player->inventory.end(), removed, replacement);
    else
        std::erase(player->inventory, removed);
}

void PLAYER_LendClass()
{
    // The class is static because OBJECTTYPE_SetBuiltinClass keeps its address.
    static const ObjectTypeClass playerClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = player_Create;
            type.Tick = MAPOBJECT_Tick;
            type.ObjectRemoved = player_ObjectRemoved;
            type.instanceSize = sizeof(CPlayer);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("Player", &playerClass);
}

void PLAYER_FillScriptAccess(ScriptObjectAccess& access)
{
    access.GetPlayer = []() -> CObject* { return PLAYER_GetPlayer(); };
    access.GetCurrentWeapon = [](const CObject* object) -> CObject* {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? p->currentWeapon : nullptr;
    };
    access.GetCrouchOffset = [](const CObject* object) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? p->crouchOffset : 0;
    };
    access.GetPositionHistory = [](const CObject* object, uint32_t slot) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        // The slot wraps modulo 60, so slot 61 reads entry 1.
        return p ? p->positionHistory[slot % PLAYER_POSITION_HISTORY] : FixedVector{};
    };
    access.GetLives = [](const CObject* object) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? p->lives : 0;
    };
    access.GetScore = [](const CObject* object) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? int32_t(p->score) : 0;
    };
    access.GetKillChainKills = [](const CObject* object) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? int32_t(p->killChain) : 0;
    };
    access.GetKillChainTicks = [](const CObject* object) {
        const CPlayer* p = dynamic_cast<const CPlayer*>(object);
        return p ? p->finisherLevel : 0u;
    };
    access.GetDamageMultiplier = [](const CObject* object) { return POWERUP_GetDamageMultiplier(object); };
}
