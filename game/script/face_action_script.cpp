/*
 * Runs a face-action object's script through the shared interpreter. The traits in
 * FaceActionScriptLanguage set three things: only equal, less-or-equal and greater-or-equal
 * convert their operands, a removed object does not end the run, and a global event clears the
 * current function. Ticking, starting an event and reading a string operand all go to the
 * SCRIPTINTERPRETER templates with these traits. An instant event is run to its end at once by an
 * immediate tick.
 */
#include "game/script/face_action_script.h"

#include "compiler/face_action_script_commands.h"
#include "game/script/script_dispatch.h"
#include "game/script/script_interpreter.h"
#include "game/world/object_type.h"

namespace {

// Every operator but equal, less-or-equal and greater-or-equal reads raw
// words, logical or too; a command that removed the object lets the script
// run on to its next wait.
struct FaceActionScriptLanguage {
    static constexpr bool orConverts = false;
    static constexpr bool andConverts = false;
    static constexpr bool equalConverts = true;
    static constexpr bool lessEqualConverts = true;
    static constexpr bool greaterEqualConverts = true;
    static constexpr bool stopsWhenRemoved = false;
    static constexpr bool clearsFunctionOnGlobalEvent = true;
    static constexpr const char* tickName = "FACEACTIONSCRIPT_TickScript";
    static constexpr const char* readerName = "faceactionscript_ReadStringFromBuffer";
    // Returns the same text for any record and object, so reports name no particular script.
    static const char* ScriptName(const ScriptRecord&, CObject*) { return "whatever the current face action is"; }
    static void RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state, CObject* object)
    {
        FACEACTIONSCRIPTCOMMAND_RunCommand(index, object, script, state);
    }
};

} // namespace

void FACEACTIONSCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* object)
{
    // A null record is skipped without touching the state.
    if (script)
        SCRIPTINTERPRETER_Run<FaceActionScriptLanguage>(*script, state, object);
}

bool FACEACTIONSCRIPT_SendEvent(const ScriptRecord* script, ScriptState& state, CObject* object, const char* name)
{
    if (!script)
        return false;
    // StartEvent only positions the state; whether the event's code runs now or on a later tick is
    // chosen by the case below.
    switch (SCRIPTINTERPRETER_StartEvent<FaceActionScriptLanguage>(*script, state, object, name)) {
    case SCRIPTEVENT_INSTANT:
        // The flag makes this immediate tick stop at the end of the event instead of running on.
        state.returnAfterEvent = 1;
        FACEACTIONSCRIPT_TickScript(script, state, object);
        return true;
    case SCRIPTEVENT_ORDINARY:
        // The event's code then runs from the next FACEACTIONSCRIPT_TickScript call.
        state.returnAfterEvent = 0;
        return true;
    case SCRIPTEVENT_NONE:
        break;
    }
    return false;
}

void faceactionscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc)
{
    // Both names are passed so a failed read is reported as coming from this reader inside the
    // tick.
    SCRIPTINTERPRETER_ReadString(script, payload, pc, FaceActionScriptLanguage::readerName,
                                 FaceActionScriptLanguage::tickName);
}
