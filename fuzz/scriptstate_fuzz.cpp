// Fuzz target: arbitrary bytes as a saved script state, loaded into a state
// bound to a script, which then runs for eight ticks.
#include "core/error.h"
#include "core/memory_file.h"
#include "fuzz/script_runtime_fuzz.h"
#include "compiler/script_compiler.h"
#include "game/script/ai_script.h"
#include "game/world/object.h"

#include <cstdlib>
#include <cstring>

// Every kind of scope: variables, a global event with a local, functions
// with arguments and locals, states with locals, instant events.
static const char* const fuzz_script = R"(
int count; bool seen; string name; int other;
event("ping") { count += 1; }
event_instant("now") { seen = seen == false; }
int twice(int a, int b) { return a * 2 + b; }
bool check(bool b) { return b && seen; }
state spawn;
state walk;
state spawn
{
    int ticks;
    onenter { ticks = 0; name = "spawned"; }
    mainloop
    {
        ticks += twice(ticks, 1) % 7;
        if (check(ticks > 3))
            changestate(walk);
        delay(1);
    }
    onexit { other = ticks; }
}
state walk
{
    int steps; int turns;
    mainloop
    {
        switch (steps % 3)
        {
        case 0: turns += 1; break;
        case 1: turns -= 1; break;
        default: steps = 0; break;
        }
        steps++;
        if (steps > 5)
            changestate(spawn);
    }
}
)";

namespace {

// A bare object with nothing added, for the ticked script to run on.
class FuzzObject final : public CObject {
};

const ScriptRecord& fuzz_Script()
{
    // Compiled once, with the popping command table set up first; the record is kept for the life
    // of the process and shared by every input. The compile's result is not checked.
    static const ScriptRecord* record = [] {
        FUZZ_SetUpPoppingCommands();
        ScriptRecord* script = new ScriptRecord;
        strcpy(script->name, "fuzz.txt");
        // The compiler takes a writable text, so the constant source is copied first.
        char* text = static_cast<char*>(malloc(strlen(fuzz_script) + 1));
        strcpy(text, fuzz_script);
        SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), *script, text);
        return script;
    }();
    return *record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScriptRecord& script = fuzz_Script();
    ScriptState state;
    // Starts the state in the script's "spawn" state; the last argument is the message format used
    // when no such state exists.
    SCRIPTSTATE_Bind(state, script, "spawn", "fuzz", "%s: No spawn state found in script \"%s\"!");
    // One byte more than the input, so even an empty input gets a buffer to attach.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
    memcpy(bytes, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size));
    FuzzObject object;
    try {
        // A recoverable error while loading a bad state skips the ticks too; either caught error
        // just ends this input.
        SCRIPTSTATE_Load(state, stream);
        for (int tick = 0; tick < 8; ++tick)
            AISCRIPT_TickScript(&script, state, &object);
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    stream.Close();
    return 0;
}
