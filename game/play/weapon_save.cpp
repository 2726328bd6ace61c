// Weapons in saved games: the weapon's record (its values, script state,
// light and owner) and the mesh weapon's after it (animation, spun bones,
// view-model size and names). The object part writes nothing. A record is
// read back only whole and sound: texts fit their fields, counts fit the
// bytes left, the mesh is the type's own or the victory mesh, numbers are
// finite and references name objects of the list; anything else refuses
// the saved game with a recoverable error.
#include "game/play/weapon_object.h"

#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/play/map_object.h"
#include "game/play/saved_record.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cmath>

static const char* const weaponsave_VICTORY_MESH = "weaponless_victory.x";

static void weaponsave_WriteFloats(CMemoryFile& stream, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        STREAM_WriteF32(stream, values[i]);
}

static void weaponsave_SaveWeapon(const CWeaponObject& weapon, CMemoryFile& stream)
{
    STREAM_WriteU32(stream, uint32_t(weapon.knockback));
    STREAM_WriteU32(stream, uint32_t(weapon.sortOrder));
    SAVEDRECORD_WriteText(stream, weapon.projectile);
    STREAM_WriteU32(stream, uint32_t(weapon.killChainDelay[1]));
    STREAM_WriteU32(stream, uint32_t(weapon.killChainDelay[0]));
    STREAM_WriteU32(stream, weapon.reserved);
    STREAM_WriteU32(stream, uint32_t(weapon.killChainDelay[2]));
    STREAM_WriteU32(stream, weapon.weaponFlags);
    weaponsave_WriteFloats(stream, weapon.dynamicLightColor, 3);
    SCRIPTSTATE_Save(weapon.scriptState, stream);
    STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(weapon.dynamicLight)));
    STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(weapon.owner)));
}

static void weaponsave_SaveMeshWeapon(const CMeshWeaponObject& weapon, CMemoryFile& stream)
{
    STREAM_WriteU32(stream, weapon.animationState);
    STREAM_WriteU8(stream, weapon.holdFlag);
    STREAM_WriteU32(stream, uint32_t(weapon.boneRotations.size()));
    for (const WeaponBoneRotation& rotation : weapon.boneRotations) {
        STREAM_WriteU8(stream, rotation.scaleByFinisher);
        STREAM_WriteU32(stream, rotation.angle);
        STREAM_WriteU32(stream, uint32_t(rotation.rotationPerTick));
        SAVEDRECORD_WriteText(stream, rotation.boneName);
    }
    SAVEDRECORD_WriteF64(stream, weapon.animationTime);
    STREAM_WriteF32(stream, weapon.animationSpeed);
    weaponsave_WriteFloats(stream, weapon.scale, 3);
    STREAM_WriteU32(stream, uint32_t(weapon.height));
    STREAM_WriteU32(stream, uint32_t(weapon.radius));
    SAVEDRECORD_WriteText(stream, weapon.trackAnimation[weapon.currentTrack & 1]);
    SAVEDRECORD_WriteText(stream, weapon.meshName);
    SAVEDRECORD_WriteText(stream, weapon.secondaryAnimation);
    weaponsave_WriteFloats(stream, weapon.fitScale, 3);
}

void WEAPONOBJECT_Save(CObject* object, CMemoryFile& stream)
{
    if (const CWeaponObject* weapon = WEAPONOBJECT_Get(object))
        weaponsave_SaveWeapon(*weapon, stream);
    if (const CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(object))
        weaponsave_SaveMeshWeapon(*meshWeapon, stream);
}

// Reads a record's numbers refusing what no game writes.
class CWeaponRecord : public CSavedRecord {
public:
    using CSavedRecord::CSavedRecord;
    float Finite()
    {
        const float value = F32();
        if (!std::isfinite(value))
            Damaged();
        return value;
    }
    void Finite(float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            values[i] = Finite();
    }
    double FiniteF64()
    {
        const double value = F64();
        if (!std::isfinite(value))
            Damaged();
        return value;
    }
};

static void weaponsave_LoadWeapon(CWeaponObject& weapon, CMemoryFile& stream, const char* function)
{
    CWeaponRecord read(stream, weapon, function);
    weapon.knockback = read.I32();
    weapon.sortOrder = read.I32();
    read.Text(weapon.projectile);
    weapon.killChainDelay[1] = read.I32();
    weapon.killChainDelay[0] = read.I32();
    weapon.reserved = read.U32();
    weapon.killChainDelay[2] = read.I32();
    weapon.weaponFlags = read.U32();
    read.Finite(weapon.dynamicLightColor, 3);
    SCRIPTSTATE_Load(weapon.scriptState, stream, function);
    weapon.loadedLight = read.Index();
    weapon.loadedOwner = read.Index();
    weapon.dynamicLight = weapon.owner = nullptr;
}

static void weaponsave_LoadMeshWeapon(CMeshWeaponObject& weapon, CMemoryFile& stream, const char* function)
{
    CWeaponRecord read(stream, weapon, function);
    const uint32_t state = read.U32();
    if (state > WEAPONANIM_OVER)
        read.Damaged();
    weapon.animationState = state;
    weapon.holdFlag = read.U8();
    const uint32_t count = read.Count(13);
    weapon.boneRotations.clear();
    for (uint32_t i = 0; i < count; ++i) {
        WeaponBoneRotation rotation = {};
        rotation.scaleByFinisher = read.U8();
        rotation.angle = read.U32();
        rotation.rotationPerTick = read.I32();
        read.Text(rotation.boneName);
        weapon.boneRotations.push_back(rotation);
    }
    weapon.animationTime = read.FiniteF64();
    weapon.animationSpeed = read.Finite();
    read.Finite(weapon.scale, 3);
    weapon.height = read.I32();
    weapon.radius = read.I32();
    read.Text(weapon.trackAnimation[0]);
    weapon.trackAnimation[1][0] = 0;
    weapon.currentTrack = 0;
    // The mesh is the type's own or, after a victory, the victory mesh:
    // nothing else is ever saved, and nothing else is loaded for it.
    const MeshWeaponDefaults* defaults =
        weapon.type && weapon.type->instanceSize >= sizeof(MeshWeaponDefaults)
            ? reinterpret_cast<const MeshWeaponDefaults*>(weapon.type->defaultInstance.get())
            : nullptr;
    char meshName[WEAPON_PATH_SIZE];
    read.Text(meshName);
    if (!TEXT_EqualNoCase(meshName, weaponsave_VICTORY_MESH) &&
        !TEXT_EqualNoCase(meshName, defaults ? defaults->meshName : weapon.meshName))
        read.Damaged();
    TEXT_Copy(weapon.meshName, meshName);
    read.Text(weapon.secondaryAnimation);
    read.Finite(weapon.fitScale, 3);
    // The frames are the weapon's own again once its mesh is linked; the
    // spun bones are found there by name.
    weapon.FindRotatedBones();
}

void WEAPONOBJECT_Load(CObject* object, CMemoryFile& stream)
{
    CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(object);
    if (CWeaponObject* weapon = WEAPONOBJECT_Get(object))
        weaponsave_LoadWeapon(*weapon, stream, meshWeapon ? "CMeshWeaponObject::Load" : "CWeaponObject::Load");
    if (meshWeapon)
        weaponsave_LoadMeshWeapon(*meshWeapon, stream, "CMeshWeaponObject::Load");
}

// A saved reference: none, or a map object of the list.
static CObject* weaponsave_Reference(const CWeaponObject& weapon, int32_t index)
{
    CObject* object = OBJECT_GetObject(index);
    if (index != -1 && !MAPOBJECT_GetMapObject(object))
        ERROR_ThrowError("%s: The saved record of an object of type \"%s\" is damaged!", "CWeaponObject::AfterLoad",
                         weapon.type ? weapon.type->name : "");
    return object;
}

void WEAPONOBJECT_AfterLoad(CObject* object)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    if (!weapon)
        return;
    const int32_t owner = weapon->loadedOwner, light = weapon->loadedLight;
    weapon->loadedOwner = weapon->loadedLight = -1;
    weapon->owner = weaponsave_Reference(*weapon, owner);
    weapon->dynamicLight = weaponsave_Reference(*weapon, light);
}
