/*
 * Brings every gameplay module's class-lending call together in one registration function, so a
 * single call attaches each gameplay class to its object type record. The calls run one after
 * another. No state passes between them in this file.
 */
#include "game/play/game_classes.h"

#include "game/play/camera_texture_object.h"
#include "game/play/corona_object.h"
#include "game/play/decal.h"
#include "game/play/item_objects.h"
#include "game/play/laser_object.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/player_start.h"
#include "game/play/powerup_object.h"
#include "game/play/sentry_object.h"
#include "game/play/sound_object.h"
#include "game/play/spawner_object.h"
#include "game/play/wave_missile_object.h"
#include "game/play/weapon_object.h"
#include "game/world/object_type.h"

void GAMECLASSES_Register()
{
    MAPOBJECT_LendClass();
    PLAYERSTART_LendClass();
    LIGHT_LendClasses();
    MESHMAPOBJECT_LendClass();
    CAMERATEXTURE_LendClass();
    CORONA_LendClass();
    LASER_LendClass();
    SOUNDOBJECT_LendClass();
    SPAWNER_LendClass();
    SENTRY_LendClass();
    WAVEMISSILE_LendClass();
    ITEMS_LendClasses();
    WEAPONOBJECT_LendClasses();
    PLAYER_LendClass();
    POWERUP_LendClass();
    PARTICLE_LendClass();
    DECAL_LendClass();
}
