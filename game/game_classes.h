// The gameplay classes the built-in object types create, lent to the type
// records before the object types are built.
#pragma once

// Lends CMapObject to "MapObject" (and so to every type derived from it
// that has no class of its own), CPlayerStart, CPlayer, the four light
// classes, CMeshMapObject, CMeshWeaponObject, CCameraTextureObject,
// CCoronaObject, CLaserObject, CParticleObject and CDecalObject.
void GAME_LendObjectClasses();
