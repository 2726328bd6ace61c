// The per-object script state of the state-script languages (AI, face
// action, weapon, game scripts): where the object is in its script, which
// state, function and event runs, how long it waits, its locals, value
// stack, object variables and call frames. Also the one bind routine that
// every owner uses and the saved-game form of a state.
#pragma once

#include "game/script/script_value.h"

#include <cstdint>
#include <vector>

class CObject;
class CMemoryFile;

// What one state may hold: values on its stack and nested calls and events.
// Beyond them a script is taken to be in an endless loop.
constexpr uint32_t SCRIPTSTATE_MAX_STACK = 16384;
constexpr uint32_t SCRIPTSTATE_MAX_FRAMES = 1024;

// One entry of the call-frame stacks: a call or an event pushes one, the
// matching return or end of event pops it.
struct ScriptFrame {
    uint32_t programCounter;
    uint32_t delay;
    int32_t event;
    int32_t function;
};

struct ScriptState {
    uint32_t programCounter = 0; // offset of the next header
    uint32_t currentState = 0;   // index into the script's states
    int32_t pendingState = -1;   // entered when the running exit block ends
    int32_t currentFunction = -1;
    int32_t currentEvent = -1;   // a global event; state events leave it alone
    uint32_t delay = 0;          // ticks still to wait
    std::vector<ScriptValueList> eventLocals;    // one list per global event
    std::vector<ScriptValueList> functionLocals; // arguments first, then locals
    std::vector<ScriptValueList> stateLocals;    // shared by a state's blocks and events
    ScriptValueList stack;
    ScriptValueList variables;
    // The four frame stacks (program counter, delay, event, function), side
    // by side: they are always pushed and popped together.
    std::vector<ScriptFrame> frames;
    CObject* linkedObject = nullptr; // never set by the runtimes; owners save it
    uint8_t returnAfterEvent = 0;    // an instant event runs: its end returns
};

// Empties the locals, the value stack and the variables (keeping the
// storage of the last two); pending state, function and event -1, delay,
// program counter and current state 0, the flag clear, no linked object.
// The frames are left alone: a state change empties them.
void SCRIPTSTATE_Reset(ScriptState& state);

// Binds a state to a script: reset, the starting state entered at its
// onenter block or else its mainloop (the current state set too), the frames
// emptied, and one int -1 per local of every global event, function and
// state and per variable. A missing state throws missingFormat with the
// reporting name and the script's name ("%s: No spawn state found in script
// \"%s\"!"); a state with neither block throws "%s: No main loop found in
// script \"%s\"!".
void SCRIPTSTATE_Bind(ScriptState& state, const ScriptRecord& script, const char* stateName, const char* function,
                      const char* missingFormat);
// The index of the first state of that name (without regard to case), or -1.
int32_t SCRIPTSTATE_FindState(const ScriptRecord& script, const char* name);

// The state change of the changestate commands, index already checked: the
// stack and frames emptied, function and event -1, delay 0; through the
// current state's exit block when it has one, else straight into the new
// state's onenter or mainloop.
void SCRIPTSTATE_ChangeState(ScriptState& state, const ScriptRecord& script, uint32_t index);

// Appends the state to the stream in the saved-game layout.
void SCRIPTSTATE_Save(const ScriptState& state, CMemoryFile& stream);
// Reads a saved state back into a state bound to the same script. Nothing
// changes unless the whole record is sound: type codes 1 to 4, strings of at
// most 127 characters, local and variable counts equal to the bound shape,
// the limits above kept, the stream long enough; otherwise the recoverable
// "%s: Corrupt script state!" with the reporting name.
void SCRIPTSTATE_Load(ScriptState& state, CMemoryFile& stream, const char* function = "SCRIPTSTATE_Load");
