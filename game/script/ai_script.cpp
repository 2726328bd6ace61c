/*
 * Binds the shared script interpreter to the AI script language. AIScriptLanguage is a set of
 * compile-time traits that SCRIPTINTERPRETER_Run and SCRIPTINTERPRETER_StartEvent read to decide
 * operator conversions, stopping when the object is removed, event handling and command dispatch.
 * AISCRIPT_SendEvent records the activator, then starts the named event. An instant event runs at
 * once through AISCRIPT_TickScript, while an ordinary one waits for the next tick.
 */
#include "game/script/ai_script.h"

#include "game/script/script_dispatch.h"
#include "game/script/script_gameplay.h"
#include "game/script/script_interpreter.h"
#include "game/world/object_type.h"

namespace {

// This is never instantiated; the interpreter template reads only its constants and static
// functions.
struct AIScriptLanguage {
    static constexpr bool orConverts = true;
    static constexpr bool andConverts = false;
    static constexpr bool equalConverts = true;
    static constexpr bool lessEqualConverts = true;
    static constexpr bool greaterEqualConverts = true;
    static constexpr bool stopsWhenRemoved = true;
    static constexpr bool clearsFunctionOnGlobalEvent = true;
    static constexpr const char* tickName = "AISCRIPT_TickScript";
    static constexpr const char* readerName = "aiscript_ReadStringFromBuffer";
    static const char* ScriptName(const ScriptRecord&, CObject* object)
    {
        // Without an object or type, the name is the empty string.
        return object && object->type ? object->type->script : "";
    }
    static void RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state, CObject* object)
    {
        AISCRIPTCOMMAND_RunCommand(index, object, script, state);
    }
};

} // namespace

void AISCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* object)
{
    if (script)
        SCRIPTINTERPRETER_Run<AIScriptLanguage>(*script, state, object);
}

void AISCRIPT_SendEvent(CObject* object, CObject* activator, const char* name)
{
    if (!object)
        return;
    const ScriptRecord* script = MAPOBJECT_GetScript(object);
    if (!script)
        return;
    ScriptState& state = *MAPOBJECT_GetScriptState(object);
    MAPOBJECT_SetAttacker(object, activator);
    switch (SCRIPTINTERPRETER_StartEvent<AIScriptLanguage>(*script, state, object, name)) {
    case SCRIPTEVENT_INSTANT:
        // The flag tells the interpreter to return when the event ends, and the event then runs in
        // this same call.
        state.returnAfterEvent = 1;
        AISCRIPT_TickScript(script, state, object);
        break;
    case SCRIPTEVENT_ORDINARY:
        // The flag is cleared so the event continues as normal script flow at the object's next
        // tick.
        state.returnAfterEvent = 0;
        break;
    case SCRIPTEVENT_NONE:
        break;
    }
}

void aiscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc)
{
    SCRIPTINTERPRETER_ReadString(script, payload, pc, AIScriptLanguage::readerName, AIScriptLanguage::tickName);
}
