// What hurts the player and what it does about it: the damage rules with
// armour, power-ups and the blast guard, the warnings and the rumble, the
// death, the landing, the chain sounds and the two console commands that
// kill.
#include "game/play/player.h"

#include "core/command.h"
#include "core/console.h"
#include "core/game.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/play/item_objects.h"
#include "game/play/powerup_object.h"
#include "game/play/weapon_object.h"
#include "game/script/ai_script.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/script/weapon_script.h"
#include "game/world/object_type.h"
#include "game/world/quadtree.h"

#include <algorithm>
#include <cstdio>

// The hurt sound and the three landing sounds each go round their numbers.
static uint32_t player_hurtRotation;
// One rotation per landing band, indexed 0 to 2 by the band HitFloor picks.
static uint32_t player_landRotation[3];

// An owner chain longer than this is a loop of parent links.
constexpr int PLAYER_MAX_OWNERS = 256;
// A hit that takes health from above 25 down to 25 or below shows the danger image.
constexpr int32_t PLAYER_DANGER_HEALTH = 25;

void PLAYER_ResetSoundRotations()
{
    player_hurtRotation = 0;
    for (uint32_t& rotation : player_landRotation)
        rotation = 0;
}

// A left strength of 0 leaves the left motor running as it was. The right motor is always written,
// even with 0, so a light hit can stop it.
static void player_Rumble(CPlayer& player, uint32_t left, uint32_t right, uint32_t ticks)
{
    if (left) {
        player.vibration1 = left;
        player.vibration1Ticks = ticks;
    }
    player.vibration2 = right;
    player.vibration2Ticks = ticks;
}

static void player_ShowImage(const char* image, int32_t slot)
{
    HUD_ShowMessage(nullptr, TEXTURE_FindTexture(image, TEXTURE_GENERAL), slot, 0);
}

// Clamping before the conversion keeps out-of-range doubles defined, and the fraction is cut
// toward zero: 12.7 gives 12, and -3.5 gives -3.
static int32_t player_Truncate(double value)
{
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// The weapon's script hears of the death first, then every map object's AI, then targeting. Only
// after that is the player flagged dead and taken out of the quadtree. A fall death also zeroes
// countdownA and sends "player fell" in place of "player died".
void player_Die(CPlayer& player, uint32_t kind)
{
    player.blastGuardTicks = 0;
    player.countdownA = 240;
    INTERMISSION_CapMedal(3);
    if (CObject* weapon = player.currentWeapon) {
        if (CWeaponObject* held = WEAPONOBJECT_Get(weapon); held && held->script)
            WEAPONSCRIPT_SendEvent(held->script, held->scriptState, "owner died");
    }
    CObjectIterator it("MapObject");
    for (CObject* object = it.Next(); object; object = it.Next())
        AISCRIPT_SendEvent(object, &player, "player died");
    MAPOBJECT_NotifyTargetDied(&player);
    player.mapFlags |= PLAYER_DEAD;
    // Removal happens only while the player is in quadtree leaves, so a player already out of the
    // tree is not removed twice.
    if (!player.quadtreeLeaves.empty())
        QUADTREE_RemoveObject(&player);
    if (kind & DAMAGEKIND_FALL) {
        player.countdownA = 0;
        GAMESCRIPT_SendEvent("player fell");
    } else {
        GAMESCRIPT_SendEvent("player died");
    }
    // The view falls level over 30 ticks.
    player.StartTurn(1, 30);
    player.angles[1] = 0;
}

// Returns true when the hit is taken, whether it hurts or kills, and false when one of the rules
// refuses it.
bool CPlayer::Damage(CObject* inflictor, int32_t amount, uint32_t kind)
{
    // The source is the first owner up the chain that is an enemy, or the
    // root of the chain.
    CObject* source = inflictor;
    // The walk stops at an object with no parent or at a monster. A rocket whose parent is a
    // monster gives the monster; a rocket of the player's gives the player, which counts as
    // self-damage.
    for (int depth = 0; source && depth < PLAYER_MAX_OWNERS; ++depth) {
        const CMapObject* object = MAPOBJECT_GetMapObject(source);
        if (!object || !object->parent || (object->GetFlags() & MAPOBJECT_MONSTER))
            break;
        source = object->parent;
    }
    const uint32_t playerFlags = GetFlags();
    // An immune or already dead player refuses everything, DAMAGE_KILL included.
    if ((playerFlags & MAPOBJECT_IMMUNETODAMAGE) || health < 1)
        return false;
    // Setting the cooldown to 30 makes further environment damage refused while it is not 0.
    if (kind & DAMAGE_ENVIRONMENT) {
        if ((playerFlags & MAPOBJECT_IMMUNETOENVIRONMENT) || environmentCooldown != 0)
            return false;
        environmentCooldown = 30;
    }
    const CMapObject* sourceObject = MAPOBJECT_GetMapObject(source);
    if ((playerFlags & MAPOBJECT_IMMUNETOMONSTERS) && sourceObject && (sourceObject->GetFlags() & MAPOBJECT_MONSTER))
        return false;

    // Armour halves the hit unless the kind ignores armour: with armour 40 and a reduction
    // multiplier of 1, 30 damage takes 15 health.
    double factor = (kind & DAMAGEKIND_IGNOREARMOR) ? 1.0 : armor > 0 ? 0.5 : 1.0;
    factor *= double(POWERUP_GetDamageReductionMultiplier(this));
    bool blastGuardDue = false;
    // Only self-inflicted damage uses the power-up multiplier and the blast guard. A guard
    // multiplier other than 1 starts 10 guard ticks, and those ticks keep countdownA from growing
    // below.
    if (source == this) {
        factor *= double(POWERUP_GetDamageMultiplier(this));
        const float guard = CArtifactObject::GetDamageMultiplier(this);
        if (guard != 1.0f) {
            factor *= double(guard);
            blastGuardTicks = 10;
            countdownA = 0;
            blastGuardDue = true;
        }
    }

    bool kills = false, dangerDue = false;
    int32_t dealt;
    // A kill takes all remaining health whatever the factor, and dealt is the health held before
    // the hit.
    if (kind & DAMAGE_KILL) {
        dealt = health;
        health = 0;
        kills = true;
    } else {
        const int32_t taken = player_Truncate(double(amount) * factor);
        // The 64-bit difference cannot overflow. With health 40 and taken 20 the result is 20, so
        // the danger warning is due; with health 20 nothing is shown, since it was already below.
        dangerDue = health > PLAYER_DANGER_HEALTH && int64_t(health) - taken <= PLAYER_DANGER_HEALTH;
        kills = health > 0 && taken >= health;
        health = int32_t(std::clamp<int64_t>(int64_t(health) - taken, INT32_MIN, INT32_MAX));
        dealt = amount;
    }
    // countdownA grows by dealt / 25 * 60, cut to an integer: dealt 30 adds 72.
    if (blastGuardTicks == 0)
        countdownA = player_Truncate(double(countdownA) + double(int32_t(double(dealt) / 25.0 * 60.0)));
    if (!kills) {
        if (blastGuardDue)
            player_ShowImage("hud_blastguard.png", 4);
        if (dangerDue)
            player_ShowImage("hud_danger.png", 3);
    }
    // The rumble follows the raw amount, not the reduced one. At 75 or more both motors run full,
    // at 33 or more both run at half, and below that only the right motor runs, at 24576 from 25
    // up and 16384 under 25.
    if (dealt >= 75)
        player_Rumble(*this, 65535, 65535, 15);
    else if (dealt >= 33)
        player_Rumble(*this, 32768, 32768, 15);
    else
        player_Rumble(*this, 0, dealt >= 25 ? 24576 : 16384, 15);
    health = std::max(health, 0);
    // Armour loses half the raw amount, cut toward zero, so 15 costs 7, and it never goes below 0.
    // Hits that ignore armour leave it untouched.
    if (!(kind & DAMAGEKIND_IGNOREARMOR))
        armor = std::max(player_Truncate(double(armor) - double(int32_t(double(amount) * 0.5))), 0);

    if (kills) {
        player_Die(*this, kind);
        return true;
    }
    char sound[32];
    // The hurt sounds cycle through numbers 01 to 06.
    snprintf(sound, sizeof(sound), "player_hurt_%02u.wav", player_hurtRotation + 1);
    player_hurtRotation = (player_hurtRotation + 1) % 6;
    SOUND_PlaySoundEffect(sound, nullptr, 1.0f, 0, 0, 0, 0);
    return true;
}

void CPlayer::HitFloor()
{
    if (health <= 0)
        return;
    // The fall speed is the size of velocity.y, capped to the int32 range. The bands start at
    // 0x50000, 0x80000 and 0xC0000, and a slower landing plays no sound.
    const int32_t v = int32_t(std::min<int64_t>(std::abs(int64_t(velocity.y)), INT32_MAX));
    int band = -1;
    if (v >= 0xC0000)
        band = 2;
    else if (v >= 0x80000)
        band = 1;
    else if (v >= 0x50000)
        band = 0;
    if (band >= 0) {
        char sound[32];
        // Band b uses sound numbers 4b+1 to 4b+4: the second medium landing plays
        // player_land_06.wav.
        snprintf(sound, sizeof(sound), "player_land_%02u.wav", uint32_t(band) * 4 + player_landRotation[band] + 1);
        player_landRotation[band] = (player_landRotation[band] + 1) % 4;
        SOUND_PlaySoundEffect(sound, nullptr, 1.0f, 0, 0, 0, 0);
    }
    // The dip thresholds differ from the sound bands. From 0x50000 up to 0x5FFFF a sound plays
    // with no dip, and the rumble starts only at 0xC0000.
    if (v >= 0x100000) {
        landingDipSpeed = -0x100000;
        player_Rumble(*this, 65535, 65535, 15);
    } else if (v >= 0xC0000) {
        landingDipSpeed = -0xC0000;
        player_Rumble(*this, 49152, 49152, 15);
    } else if (v >= 0x80000) {
        landingDipSpeed = -0x80000;
    } else if (v >= 0x60000) {
        landingDipSpeed = -0x60000;
    }
}

void PLAYER_PlayChainSound(uint32_t count)
{
    char sound[32];
    // Counts under 16 have their own file (0 gives chain00.wav), 16 to 20 share chain16.wav, and
    // larger counts play chain16+.wav.
    if (count < 16)
        snprintf(sound, sizeof(sound), "chain%02u.wav", count);
    else if (count <= 20)
        snprintf(sound, sizeof(sound), "chain16.wav");
    else
        snprintf(sound, sizeof(sound), "chain16+.wav");
    SOUND_PlaySoundEffect(sound, nullptr, 1.0f, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Console commands.

// A kill that cannot happen says why. The console stays open, as after any
// other command, for the player to close with the key that opened it:
// closed here, that key would open it again at once and take the keys that
// follow (the one that revives) into its line.
static void player_KillSelf(const CommandArgs&)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player) {
        CONSOLE_Printf(2, "There is no player to kill!");
    } else if (player->type && player->type->Damage && !player->type->Damage(player, nullptr, -1, DAMAGE_KILL)) {
        if (player->health < 1)
            CONSOLE_Printf(2, "You are already dead!");
        else if (player->GetFlags() & MAPOBJECT_IMMUNETODAMAGE)
            CONSOLE_Printf(2, "You can't kill yourself while invulnerable!");
    }
}

static void player_KillMonsters(const CommandArgs&)
{
    // Only in game mode 0; in any other mode the command does nothing.
    if (GAME_GetGameMode() != 0)
        return;
    CObjectIterator it("MapObject");
    for (CObject* object = it.Next(); object; object = it.Next()) {
        const CMapObject* monster = MAPOBJECT_GetMapObject(object);
        // Each monster with a Damage callback is killed through it. Afterwards the medal is capped
        // and the run no longer counts as started from the episode menu.
        if (monster && (monster->GetFlags() & MAPOBJECT_MONSTER) && object->type && object->type->Damage)
            object->type->Damage(object, nullptr, -1, DAMAGE_KILL);
    }
    INTERMISSION_CapMedal(0);
    PLAYER_ClearEpisodeRun();
}

// The console commands are registered through these static objects.
static ConsoleCommand player_killSelf("kill_self", player_KillSelf);
static ConsoleCommand player_killMonsters("kill_monsters", player_KillMonsters);
