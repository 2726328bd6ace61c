// The gameplay classes the built-in object types create, lent to the type
// records before the object types are built. The game program calls this
// once at start-up; tests that build a world of gameplay objects call it
// too.
#pragma once

// Lends CMapObject to "MapObject" (and so to every type derived from it
// that has no class of its own), CPlayerStart, CPlayer, CCamera, the four light
// classes, CMeshMapObject, CWeaponObject, CMeshWeaponObject, CCameraTextureObject,
// CCoronaObject, CLaserObject, CSoundObject, CSpawnerObject, CSentryObject,
// CWaveMissileObject, the six pick-up item classes, the power-ups, the particles and
// CDecalObject.
void GAMECLASSES_Register();
