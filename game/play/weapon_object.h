// Weapons: CWeaponObject, an object the player carries in its inventory
// and fires through its weapon script, and CMeshWeaponObject, the weapon
// drawn as an animated view model in the player's hand. The types
// "WeaponObject" and "InvisibleWeaponObject" make plain weapons,
// "MeshWeaponObject" mesh weapons.
//
// The module is split by concern: weapon_object.cpp (the plain weapon's
// objectdef keys, set-up, tick and properties, the type callbacks),
// weapon_mesh.cpp (the mesh weapon's objectdef keys and set-up, the view
// model's mesh, textures and precache), weapon_view_model.cpp (animation
// requests, the animation clock and its events, spun bones, the view-model
// matrix), weapon_change.cpp (giving, changing, reloading, the ammunition
// item and the weapon console commands), weapon_attacks.cpp (hitscan,
// slash and projectile attacks), weapon_impacts.cpp (the impact
// objects where shots end), weapon_save.cpp (the saved-game records) and
// weapon_access.cpp (what the weapon script commands ask of a weapon).
//
// A mesh weapon runs its script only while it is the weapon in its owner's
// hand; a plain weapon runs its script every tick, carried in hand or not.
#pragma once

#include "core/command.h"
#include "core/renderer.h"
#include "gfx/matrix.h"
#include "game/script/script_state.h"
#include "game/world/collision_geometry.h"
#include "game/world/mesh_user.h"
#include "game/world/object.h"

#include <cstdint>
#include <vector>

class CAmmoObject;
class CMapObject;
class CPlayer;
class GfxAnimationController;
struct MeshFrame;
struct MeshRecord;
struct ObjectType;

// What the weapon commands read of a weapon's ammunition.
struct ScriptAmmo {
    bool usesAmmo;    // false: the weapon needs none
    bool carried;     // the owner carries an ammunition item of the weapon's type
    bool hasClip;
    int32_t amount;   // the reserve
    int32_t clip;     // rounds in the clip
    int32_t clipSize;
    int32_t lowLevel; // at or below it the low-ammunition warning shows
};

// Attack flags (the last argument of every attack).
constexpr int32_t WEAPONATTACK_PIERCING = 0x1;  // hitscan: through objects, damaging each
constexpr int32_t WEAPONATTACK_FINISHER = 0x2;  // a chain finisher: the chain is cashed in first
struct ScriptRecord;

constexpr int WEAPON_NAME_SIZE = 32;
constexpr int WEAPON_PATH_SIZE = 260;
constexpr int WEAPON_BONE_NAME_SIZE = 64;

// Weapon flags: "+ noautoswitch" keeps the weapon out of the best-weapon
// choice.
constexpr uint32_t WEAPON_NOAUTOSWITCH = 0x1;

// The attack flags (WEAPONATTACK_) and the ammunition record the weapon
// script reads (ScriptAmmo) are the script commands' too.
// Animation states of a mesh weapon.
enum WeaponAnimationState : uint32_t {
    WEAPONANIM_NONE = 0,
    WEAPONANIM_LOOPING = 1,
    WEAPONANIM_ONCE = 2,
    WEAPONANIM_ALMOST_OVER = 3, // "animation almost over" was sent
    WEAPONANIM_OVER = 4,        // "animation over" was sent; the last frame is held
};

// Flags of CMeshWeaponObject::SetAnimation.
constexpr int32_t WEAPONANIM_FLAG_LOOP = 0x1;
constexpr int32_t WEAPONANIM_FLAG_NOBLEND = 0x2;
constexpr int32_t WEAPONANIM_FLAG_CYCLE = 0x4;       // 72 ticks long, in step with the player's tick counter
constexpr int32_t WEAPONANIM_FLAG_RANDOMSTART = 0x8;
constexpr int32_t WEAPONANIM_FLAG_HOLD = 0x10;       // the view follows the camera bone fully

// What a weapon type's default instance gives its weapons: the block the
// objectdef keys write into and Init copies from.
struct WeaponDefaults {
    char ammoName[WEAPON_NAME_SIZE];
    char projectile[WEAPON_NAME_SIZE]; // no key sets it
    char decal[WEAPON_NAME_SIZE];
    char hitDecal[WEAPON_NAME_SIZE];
    uint32_t reserved;                 // no key sets it
    int32_t sortOrder;
    int32_t knockback;                 // 16.16
    int32_t killChainDelay[3];         // normal skills, flag 0x400, flag 0x800
    float dynamicLightColor[3];
    uint32_t weaponFlags;
};

// A mesh weapon type's block: the weapon's part, then the view model's.
struct MeshWeaponDefaults {
    WeaponDefaults base;
    char meshName[WEAPON_PATH_SIZE];
    char cameraBone[WEAPON_NAME_SIZE], muzzleBone[WEAPON_NAME_SIZE], pivotBone[WEAPON_NAME_SIZE];
    int32_t radius, height; // 16.16
    float scale[3];
    float offset[3];
    float lagPositionOffset, lagAngleOffset;
};


class CWeaponObject : public CObject {
public:
    virtual ~CWeaponObject() = default;
    // Init: the type's values, the effect types cleared, the script bound
    // at its state "start" (an error when the type names a script that does
    // not exist or has no usable "start"), the ammunition type found.
    void Initialize();
    // Runs the script one tick (not during a cutscene, nor while
    // cht_freezeweapon is on, nor without a script).
    void Tick();
    // A weapon has no integer properties; its one string property is
    // "projectile". Other names are recoverable errors.
    int32_t GetIntProperty(const char* name);
    const char* GetStringProperty(const char* name);

    char ammoName[WEAPON_NAME_SIZE] = "";
    ObjectType* ammoType = nullptr;
    char projectile[WEAPON_NAME_SIZE] = "";
    const ScriptRecord* script = nullptr;
    ScriptState scriptState;
    char decal[WEAPON_NAME_SIZE] = "";
    ObjectType* decalType = nullptr;     // placed where a shot or slash hits a face
    char hitDecal[WEAPON_NAME_SIZE] = "";
    ObjectType* hitDecalType = nullptr;  // placed on the face behind a target that bleeds
    ObjectType* impactHandler = nullptr; // spawned where a shot hits ("setimpacthandler")
    ObjectType* hitscanTrail = nullptr;  // a laser along each shot ("sethitscantrail")
    CObject* owner = nullptr;            // the carrying player
    uint32_t reserved = 0;
    int32_t sortOrder = 0;
    int32_t knockback = 0;               // 16.16
    int32_t killChainDelay[3] = {};
    float dynamicLightColor[3] = {};
    CObject* dynamicLight = nullptr;     // made by the script's "dodynamiclight"
    uint32_t weaponFlags = 0;
    // Between a saved game's Load and the after-load fix-up.
    int32_t loadedOwner = -1, loadedLight = -1;
};

// A bone the weapon spins every tick about its x axis.
struct WeaponBoneRotation {
    MeshFrame* frame;         // the bone's frame in the weapon's frame copy; null spins nothing
    char boneName[WEAPON_BONE_NAME_SIZE];
    uint32_t angle;           // binary angle
    int32_t rotationPerTick;  // binary angle
    uint8_t scaleByFinisher;  // the chain finisher's bone rotation multiplier applies
};

class CMeshWeaponObject : public CWeaponObject, public CMeshUser {
public:
    // Lets go of the controller and the frame copy.
    ~CMeshWeaponObject() override;
    // The weapon's Init, the view model's values, and, when it is made
    // during play, its mesh, textures, controller and frames.
    void Initialize();
    void Render() override;

    void PrecacheMesh() override;
    void PrecacheTexture() override;
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;
    // Also points the spun bones at the new frames and, for the weapon in
    // the player's hand, the player's view at its camera bone again.
    void LinkMeshInstance() override;
    void FreeMeshInstance();

    // The primary animation (tracks 0 and 1 cross-fading) for ticks (-1:
    // its own length) with the WEAPONANIM_FLAG_ flags; false without a
    // controller or such an animation.
    bool SetAnimation(const char* name, int32_t ticks, int32_t animationFlags);
    // The animation of track 2.
    bool SetSecondaryAnimation(const char* name);
    // The stored animation names back on the controller (after the mesh was
    // loaded again).
    void ApplyAnimationSets();
    // The world matrix, the controller at the animation time and the frames
    // brought up to date, the clock not moved.
    void UpdateAnimation();
    // The animation callbacks of the type met by the step (seconds) from
    // the animation time go to the script as events.
    void RunAnimationCallbacks(double step);
    // The mesh weapon tick: script, clock, events, spun bones, frames and
    // the owner's view; only for the weapon in its owner's hand.
    void MeshTick();
    // The view model's world matrix: scale and offset, or the identity
    // while the owner's view follows a camera bone.
    void BuildWorldMatrix();
    // Sets the rotation of the named bone of the frame copy (a record is
    // added for a bone that has none); nothing for a bone the mesh lacks.
    void SetBoneRotation(const char* bone, uint32_t perTick, bool byFinisher);
    // Each record's frame found again by its name (null for a name the
    // frames lack).
    void FindRotatedBones();

    GfxAnimationController* animationController = nullptr;
    MeshFrame* frameCopy = nullptr;
    TextureList firstNameTextures;  // of each texture override pair
    TextureList secondNameTextures;
    std::vector<WeaponBoneRotation> boneRotations;
    char meshName[WEAPON_PATH_SIZE] = "";
    char cameraBone[WEAPON_NAME_SIZE] = "";
    char muzzleBone[WEAPON_NAME_SIZE] = "";
    char pivotBone[WEAPON_NAME_SIZE] = "";
    MeshRecord* mesh = nullptr;
    int32_t radius = 0, height = 0;
    float fitScale[3] = {};
    float scale[3] = {};
    uint32_t animationState = WEAPONANIM_NONE;
    char trackAnimation[2][WEAPON_NAME_SIZE] = {};
    char secondaryAnimation[WEAPON_NAME_SIZE] = "";
    double animationTime = 0;
    double animationPeriod = 0;
    float animationSpeed = 1.0f;
    uint32_t currentTrack = 0;
    uint8_t holdFlag = 0;
    float offset[3] = {};
    float lagPositionOffset = 0;    // how far the view model sways with the owner's movement
    float lagAngleOffset = 0;       // how far it turns with the owner's turning
    GfxMatrix worldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// The object as a weapon or mesh weapon, or null.
CWeaponObject* WEAPONOBJECT_Get(CObject* object);
const CWeaponObject* WEAPONOBJECT_Get(const CObject* object);
CMeshWeaponObject* MESHWEAPON_Get(CObject* object);
const CMeshWeaponObject* MESHWEAPON_Get(const CObject* object);

// objectdef keys of weapon and mesh weapon types; others go to the
// ancestors' parsers.
bool WEAPONOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);
bool MESHWEAPON_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);

// The weapon's kill-chain delay for the skill being played.
uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject* weapon);
// The ammunition type the weapon uses; null for none (or no weapon).
ObjectType* WEAPONOBJECT_GetAmmoType(const CObject* weapon);

// Giving and changing (weapon_change.cpp).
//
// The give callback of the weapon types: the weapon joins a living
// player's inventory and becomes current, with its ammunition item.
bool WEAPONOBJECT_GiveWeapon(CObject* giver, ObjectType* type, int32_t amount, CObject* receiver);
// Makes the carried weapon of that type current and restarts its script at
// "start"; with runNow its script runs a tick at once.
void WEAPONOBJECT_ChangeWeapon(CPlayer* player, const char* name, bool runNow);
// "reload" to the weapon in the player's hand.
void WEAPONOBJECT_Reload(CPlayer* player);
// The weapon "weapon_next" (step 1) or "weapon_prev" (step -1) would queue:
// the carried weapons in sort order, stepping from the pending weapon, else
// from the one in hand, wrapping round. Null without carried weapons or
// without such a reference weapon.
CWeaponObject* WEAPONOBJECT_FindStepWeapon(const CPlayer* player, int step);
bool WEAPONOBJECT_CompareSortOrder(const CWeaponObject* a, const CWeaponObject* b);
bool WEAPONOBJECT_CompareBestWeapon(const CWeaponObject* a, const CWeaponObject* b);
// Unlimited ammunition: the cheat, in the normal game mode only. Clips then
// refill without drawing on the reserve, and weapons without a clip spend
// nothing.
bool WEAPONOBJECT_UnlimitedAmmo();
// "changetobestweapon": queues the best carried weapon, other than the one
// in hand, that has the ammunition for a shot; false when there is none.
bool WEAPONOBJECT_ChangeToBestWeapon(CObject* player);
// The owner's ammunition item of the type the weapon uses, or null; and
// its state as the weapon script reads it (false for a weapon that uses
// none).
CAmmoObject* WEAPONOBJECT_FindAmmo(const CWeaponObject* weapon);
bool WEAPONOBJECT_GetAmmo(const CObject* weapon, ScriptAmmo& ammo);
// "depleteammo": spends up to amount rounds of the clip (of the reserve for
// a weapon without one; nothing then with unlimited ammunition), never
// below empty. True when that brought it down to its low level.
bool WEAPONOBJECT_DepleteAmmo(CObject* weapon, int32_t amount);
// "reloadclip" and "partialreloadclip": moves at most units rounds from the
// reserve into the clip; with unlimited ammunition the reserve gives
// without running out.
void WEAPONOBJECT_ReloadClip(CObject* weapon, int32_t units);
// The console commands "weapon_change" (queues the named weapon),
// "weapon_reload", "weapon_next", "weapon_prev" and "weapon_testvictory"
// ("test victory" to the game script, as the end of a level would).
void WEAPONOBJECT_ChangeWeaponCommand(const CommandArgs& args);
void WEAPONOBJECT_ReloadCommand(const CommandArgs& args);
void WEAPONOBJECT_NextWeapon(const CommandArgs& args);
void WEAPONOBJECT_PrevWeapon(const CommandArgs& args);
void WEAPONOBJECT_TestVictory(const CommandArgs& args);
// Stops the weapon sounds and, with particles, removes the weapon
// particles: at once while the map runs; a give during the map load leaves
// it for the player's first tick, as it does the low-ammunition warning.
void WEAPONOBJECT_StopWeaponEffects(bool particles);

// Attacks (weapon_attacks.cpp) and their impacts (weapon_impacts.cpp).
void WEAPONOBJECT_HitscanAttack(CObject* weapon, int32_t damage, float horizontalSpread, float verticalSpread,
                                int32_t range, int32_t flags);
// Bit 0: an object was hit; bit 1: a face.
int32_t WEAPONOBJECT_SlashAttack(CObject* weapon, uint32_t rays, uint32_t arc, int32_t damage, int32_t range,
                                 int32_t flags);
void WEAPONOBJECT_ProjectileAttack(CObject* weapon, ObjectType* type, float, float, int32_t flags);
void WEAPONOBJECT_SpawnHitImpact(ObjectType* type, const FixedVector& start, const FixedVector& direction,
                                 const TraceResult& trace, bool bleed);
void WEAPONOBJECT_SpawnWallImpact(ObjectType* type, const FixedVector& start, const FixedVector& direction,
                                  const TraceResult& trace, CObject* owner);
// start + direction x distance (16.16): where a shot's ray ends.
FixedVector WEAPONOBJECT_ShotPoint(const FixedVector& start, const FixedVector& direction, int32_t distance);
// The 16.16 unit direction of yaw and pitch (binary angles; positive pitch
// looks up) after the offsets h and v (radians) of a spread shot.
FixedVector WEAPONOBJECT_ShotDirection(uint32_t yaw, uint32_t pitch, float h, float v);
// The order in which a slash visits the rays of its fan (1 to rays).
uint32_t WEAPONOBJECT_SlashRayIndex(uint32_t rays, uint32_t k);

// The world matrix of the named frame of the weapon's view model: the
// frame turned with the owner's view and placed at its eyes (world units);
// false when the frames have no such bone.
bool MESHWEAPON_GetBoneWorldMatrix(CMeshWeaponObject* weapon, const char* bone, GfxMatrix& matrix);
// What RENDERER_InterpolateMatrix reads of the player: its camera, the
// held weapon's hold flag and the matrix blend (the renderer's hook).
void WEAPONOBJECT_GetViewMatrixBlend(const CMapObject* object, ViewMatrixBlend& blend);

// The weapon script's work on its weapon that takes more than a member
// (weapon_access.cpp). Each does nothing (or answers false) for an object
// that is no weapon, or no mesh weapon where it needs one.
//
// The keyed track speed of the mesh layer: the current track's speed now, and a keyed change to another over
// the seconds.
void WEAPONOBJECT_RampAnimationSpeed(CObject* weapon, float speed, float target, float seconds);
// False: no victory mesh
bool WEAPONOBJECT_ChangeToVictoryMesh(CObject* weapon);
// Particles at the weapon, or at its muzzle; the offsets are 16.16.
void WEAPONOBJECT_SpawnWeaponParticles(CObject* weapon, ObjectType* type, int32_t count, bool flag, int32_t offsetA,
                                       int32_t offsetB, bool atMuzzle);

// Lends the classes to "WeaponObject" (and so "InvisibleWeaponObject") and
// "MeshWeaponObject".
void WEAPONOBJECT_LendClasses();
