#include "game/game_classes.h"

#include "game/camera_texture_object.h"
#include "game/corona_object.h"
#include "game/decal.h"
#include "game/item_objects.h"
#include "game/laser_object.h"
#include "game/light_object.h"
#include "game/map_object.h"
#include "game/mesh_map_object.h"
#include "game/particles.h"
#include "game/player.h"
#include "game/player_start.h"
#include "game/powerup_object.h"
#include "game/sentry_object.h"
#include "game/sound_object.h"
#include "game/spawner_object.h"
#include "game/wave_missile_object.h"
#include "game/weapon_object.h"
#include "world/object_type.h"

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
