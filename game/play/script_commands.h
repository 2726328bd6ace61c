// What the command handlers of the face-action, game, map and weapon
// languages share: installing a language's handlers by name, the running
// call of a language, the state change, rand, the freeze-action word of the
// freezeaction commands, the flag numbers of map objects and the cameras'
// shake. The handlers of each language are named <language>command_<Command>
// as their error messages report them.
#pragma once

#include "compiler/script_command.h"
#include "compiler/script_compiler.h"
#include "game/script/script_dispatch.h"

#include <cstddef>
#include <cstdint>

class CPlayer;

// One handler of a language, by command name.
struct ScriptHandlerRow {
    const char* name;
    ScriptCommandHandler handler;
};

// Installs the handlers into the language's table; a name the table does not
// have ends the program (naming function).
void SCRIPTCOMMAND_Install(const char* function, int32_t (*find)(const char*), ScriptCommand& (*row)(int32_t),
                           const ScriptHandlerRow* rows, size_t count);

// The running call of a language.
template <ScriptLanguageId L> struct ScriptCall {
    static ScriptState& State() { return *SCRIPTCOMMAND_GetCall(L).state; }
    static const ScriptRecord& Script() { return *SCRIPTCOMMAND_GetCall(L).script; }
    static ScriptResult& Result() { return SCRIPTCOMMAND_GetResult(L); }
    static ScriptArguments Args(uint32_t count) { return ScriptArguments(State(), count); }
    static void SetInt(int32_t value) { Result().intResult = value; }
    static void SetBool(bool value) { Result().boolResult = value; }
};

// The state change of the changestate commands: an index outside the
// script's states is "%s: Invalid state, \"%d\"!" naming function.
void SCRIPTCOMMAND_ChangeState(const char* function, ScriptState& state, const ScriptRecord& script, int32_t index);

// A random number from minimum to maximum (both clamped to 32767), drawn from
// the game's generator, which a replay seeds: negative bounds are "%s: Cannot
// generate negative random numbers!", a maximum below the minimum "%s:
// Minimum value cannot be greater than the maximum value!".
int32_t SCRIPTCOMMAND_Rand(const char* function, int32_t minimum, int32_t maximum);

// The freeze-action word of a freezeaction argument, which names what keeps
// running: each of the six low bits set exactly where the argument lacks it.
inline uint32_t SCRIPTCOMMAND_FreezeWord(int32_t allowed)
{
    return ~uint32_t(allowed) & 0x3F;
}

// Sets or clears map-object flag number n of the map and game commands
// (0 to 11; 12 too when withTwelve) and does what the flag asks after the
// change (the gravity for 0, the quadtree for 3, 4 and 10). False for any
// other number, which changes nothing.
bool SCRIPTCOMMAND_ChangeObjectFlag(CObject* object, int32_t number, bool on, bool withTwelve);

// Lists the map object in the loaded map's quadtree (once: a listed object
// stays as it is), or takes it out; nothing for other objects.
void SCRIPTCOMMAND_LinkInQuadtree(CObject* object);
void SCRIPTCOMMAND_UnlinkFromQuadtree(CObject* object);
// Lists the object in the quadtree exactly when it belongs there (its
// IsInQuadtree), after a flag that decides it changed.
void SCRIPTCOMMAND_UpdateQuadtreeListing(CObject* object);

// Every "Camera" shakes: the four values as the shake's kind, amplitude
// (16.16 world units), angle (1/65536 turns) and ticks. With keepStronger a
// running shake stronger than the new one stays.
void SCRIPTCOMMAND_ShakeCameras(int32_t kind, int32_t amplitude, int32_t angle, int32_t ticks, bool keepStronger);

// The endkillchain commands' work once a finisher no longer holds the chain:
// a chain of 3 kills or more earns the achievements of its finisher charge
// (60 and 240 ticks), then the chain's counters are cleared.
void SCRIPTCOMMAND_EndKillChain(CPlayer& player);

// The next map of the current map (its properties' next map, else its own
// name) when the name is empty; the name otherwise.
const char* SCRIPTCOMMAND_NextMap(const char* name);
