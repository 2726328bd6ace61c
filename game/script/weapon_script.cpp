/*
 * Binds the generic script interpreter to weapons. The WeaponScriptLanguage traits pick how the
 * interpreter's operators and events behave, and the three entry points forward to the interpreter
 * templates with those traits. A tick carries the weapon object, an event carries none, and string
 * operands go through the interpreter's shared reader.
 */
#include "game/script/weapon_script.h"

#include "game/script/script_dispatch.h"
#include "game/script/script_interpreter.h"

namespace {

// Logical or, logical and and equal convert their operands; every other
// operator reads raw words. A global event leaves the running function
// alone.
struct WeaponScriptLanguage {
    static constexpr bool orConverts = true;
    static constexpr bool andConverts = true;
    static constexpr bool equalConverts = true;
    static constexpr bool lessEqualConverts = false;
    static constexpr bool greaterEqualConverts = false;
    static constexpr bool stopsWhenRemoved = false;
    static constexpr bool clearsFunctionOnGlobalEvent = false;
    // Both names are handed to the interpreter's string reader with each string read.
    static constexpr const char* tickName = "WEAPONSCRIPT_TickScript";
    static constexpr const char* readerName = "weaponscript_ReadStringFromBuffer";
    // Every weapon script reports this one fixed name, whatever record and object it is given.
    static const char* ScriptName(const ScriptRecord&, CObject*) { return "whatever the current weapon is"; }
    static void RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state, CObject* weapon)
    {
        WEAPONSCRIPTCOMMAND_RunCommand(index, weapon, script, state);
    }
};

} // namespace

void WEAPONSCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* weapon)
{
    if (script)
        SCRIPTINTERPRETER_Run<WeaponScriptLanguage>(*script, state, weapon);
}

void WEAPONSCRIPT_SendEvent(const ScriptRecord* script, ScriptState& state, const char* name)
{
    // A null script or name does nothing. Unlike a tick, the event is started with a null object.
    if (script && name)
        SCRIPTINTERPRETER_StartEvent<WeaponScriptLanguage>(*script, state, nullptr, name);
}

void weaponscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc)
{
    SCRIPTINTERPRETER_ReadString(script, payload, pc, WeaponScriptLanguage::readerName,
                                 WeaponScriptLanguage::tickName);
}
