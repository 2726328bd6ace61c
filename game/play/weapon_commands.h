// The command handlers of weapon scripts, installed into the weapon command
// table at start-up, and the rules they are made of.
#pragma once

#include <cstdint>

class CObject;
struct ScriptAmmo;

// Installs the 44 handlers; start-up, after WEAPONSCRIPTCOMMAND_Construct.
void WEAPONSCRIPTCOMMAND_InstallHandlers();

// checkammo: 0 enough, 1 a reload gives enough, 2 not enough.
int32_t WEAPONCOMMAND_CheckAmmo(const ScriptAmmo& ammo, int32_t amount, bool unlimited);
// "shot fired" to every living monster whose centre lies within 1536 units
// of the owner's eye and in its sight.
void WEAPONCOMMAND_AlertMonsters(CObject* owner);
