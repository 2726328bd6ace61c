// Whether a chain finisher's projectile is still flying: while one is, the
// player's kill chain holds. The live projectiles that carry the finisher
// flag are kept in a short list, so that the player's tick asks without
// walking the object list: a map object joins when its tick, a script or a
// saved game shows it with the flag, and leaves when it is removed.
#pragma once

class CObject;

// The object carries the finisher flag now (a no-op for one already known).
void CHAINLOCK_Note(CObject* object);
// The object goes (its removal).
void CHAINLOCK_Forget(const CObject* object);
// True while a live map object carries the finisher flag.
bool CHAINLOCK_IsLocked();
