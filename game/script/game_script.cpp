/*
 * Keeps the one game-script state, the freeze-action word and the queued screen quads as file
 * statics. It drives that state through the shared interpreter with traits in which no comparison
 * converts. GAMESCRIPT_Start binds the state to the current script's "main" state. After that,
 * each tick runs the script and checks that its stack came back empty, and outside code starts
 * events. Save and load write and read the freeze word before the state. A recursive lock guards
 * the state and the quads, so code inside a tick can re-enter an entry point. The freeze word is
 * atomic and is read and set without the lock.
 */
#include "game/script/game_script.h"

#include "core/error.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "compiler/script_sets.h"
#include "game/script/script_dispatch.h"
#include "game/script/script_front_end.h"
#include "game/script/script_interpreter.h"
#include "game/world/stream.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Logical or and the three comparisons that convert in AI scripts read raw
// words here; there is no object to be removed.
struct GameScriptLanguage {
    static constexpr bool orConverts = false;
    static constexpr bool andConverts = false;
    static constexpr bool equalConverts = false;
    static constexpr bool lessEqualConverts = false;
    static constexpr bool greaterEqualConverts = false;
    static constexpr bool stopsWhenRemoved = false;
    static constexpr bool clearsFunctionOnGlobalEvent = true;
    static constexpr const char* tickName = "GAMESCRIPT_TickScript";
    static constexpr const char* readerName = "gamescript_ReadStringFromBuffer";
    static const char* ScriptName(const ScriptRecord&, CObject*) { return "whatever the current game mode is"; }
    static void RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state, CObject*)
    {
        // The object argument is dropped, since game-script commands take only the record and
        // state.
        GAMESCRIPTCOMMAND_RunCommand(index, script, state);
    }
};

// A quad the script draws over the frame.
struct GameScriptQuad {
    // Screen position, converted to float when drawn.
    uint32_t x, y;
    float size[2];
    TextureRecord* texture;
    float color[3];
    float alpha;
};

} // namespace

// Recursive so that a command run inside a locked tick can call GAMESCRIPT_SendEvent on the same
// thread without deadlocking.
static std::recursive_mutex gamescript_lock;
static ScriptState gamescript_state;
// Atomic because the getter and setter take no lock.
static std::atomic<uint32_t> gamescript_freezeAction{0};
// Each quad is drawn by one GAMESCRIPT_Draw only, which empties the list afterwards.
static std::vector<GameScriptQuad> gamescript_quads;

void GAMESCRIPT_Start()
{
    std::lock_guard lock(gamescript_lock);
    const ScriptRecord* script = GAMESCRIPT_GetCurrentScript();
    // Reports a missing "main.txt" before binding; the bind itself reports a missing main state or
    // loop.
    if (!script)
        ERROR_ThrowError("%s: Couldn't find script \"%s\"!", "GAMESCRIPT_Construct", "main.txt");
    SCRIPTSTATE_Bind(gamescript_state, *script, "main", "GAMESCRIPT_Construct",
                     "%s: No main state found in script \"%s\"!");
}

void GAMESCRIPT_TickScript(const ScriptRecord* script, ScriptState& state)
{
    std::lock_guard lock(gamescript_lock);
    if (script)
        SCRIPTINTERPRETER_Run<GameScriptLanguage>(*script, state, nullptr);
}

void GAMESCRIPT_Tick()
{
    std::lock_guard lock(gamescript_lock);
    const ScriptRecord* script = GAMESCRIPT_GetCurrentScript();
    if (!script)
        return;
    GAMESCRIPT_TickScript(script, gamescript_state);
    // Any value left after a run means pushes and pops did not balance, which ends the program.
    if (!gamescript_state.stack.Empty())
        ERROR_FatalError("%s: Stack not properly freed!", "GAMESCRIPT_Tick");
}

void GAMESCRIPT_SendEvent(const char* name)
{
    std::lock_guard lock(gamescript_lock);
    const ScriptRecord* script = GAMESCRIPT_GetCurrentScript();
    // A null name is ignored in the same way as a missing script.
    if (!script || !name)
        return;
    switch (SCRIPTINTERPRETER_StartEvent<GameScriptLanguage>(*script, gamescript_state, nullptr, name)) {
    case SCRIPTEVENT_INSTANT:
        // Set before the nested tick so the run stops at the end of the event; the nested tick
        // re-takes the recursive lock.
        gamescript_state.returnAfterEvent = 1;
        GAMESCRIPT_TickScript(script, gamescript_state);
        break;
    case SCRIPTEVENT_ORDINARY:
        // The event's code runs from the next GAMESCRIPT_Tick.
        gamescript_state.returnAfterEvent = 0;
        break;
    case SCRIPTEVENT_NONE:
        break;
    }
}

uint32_t GAMESCRIPT_GetFreezeAction()
{
    const uint32_t word = gamescript_freezeAction.load();
    // While a cutscene runs, the four low bits are added, e.g. stored 0x10 reads as 0x1F.
    return CUTSCENE_GetState() != 0 ? word | FREEZE_CUTSCENE : word;
}

void GAMESCRIPT_SetFreezeAction(uint32_t word)
{
    gamescript_freezeAction.store(word);
}

ScriptState& GAMESCRIPT_GetScriptState()
{
    // Returns the reference without taking the lock.
    return gamescript_state;
}

void GAMESCRIPT_SaveState(CMemoryFile& stream)
{
    std::lock_guard lock(gamescript_lock);
    // The word goes first; GAMESCRIPT_LoadState reads in the same order.
    STREAM_WriteU32(stream, gamescript_freezeAction.load());
    SCRIPTSTATE_Save(gamescript_state, stream);
}

void GAMESCRIPT_LoadState(CMemoryFile& stream)
{
    std::lock_guard lock(gamescript_lock);
    // At least the 4 bytes of the word must remain before reading it.
    if (STREAM_BytesLeft(stream) < 4)
        ERROR_ThrowError("%s: Corrupt script state!", "GAMESCRIPT_LoadState");
    const uint32_t word = STREAM_ReadU32(stream);
    // The state is replaced only when the whole record is sound.
    SCRIPTSTATE_Load(gamescript_state, stream, "GAMESCRIPT_LoadState");
    // Stored only after the state has loaded, so the word and the state change together.
    gamescript_freezeAction.store(word);
}

void GAMESCRIPT_Draw()
{
    std::lock_guard lock(gamescript_lock);
    for (const GameScriptQuad& quad : gamescript_quads)
        RENDERER_DrawQuad(quad.texture, float(quad.x), float(quad.y), RENDER_SIZE, double(quad.size[0]),
                          double(quad.size[1]), RENDER_ALPHA, double(quad.alpha), RENDER_COLOR, double(quad.color[0]),
                          double(quad.color[1]), double(quad.color[2]), RENDER_END);
    // Cleared after drawing, so a quad must be queued again to show on a later frame.
    gamescript_quads.clear();
}

void gamescript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc)
{
    SCRIPTINTERPRETER_ReadString(script, payload, pc, GameScriptLanguage::readerName, GameScriptLanguage::tickName);
}
