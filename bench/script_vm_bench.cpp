// The AI script interpreter beside Lua 5.4 on the same work, and the script
// runtime at game scale.
//
// VM/Lua: one tick of 120 loop iterations of + - * / %, three comparisons,
// a branch, a local update and one command (rand(0, 7); in Lua a C function
// doing the same): an AI main loop against a Lua function called per tick.
// The summary line gives our best time over Lua's; the VM's line gives its
// time per header.
//
// MapVM/LuaMap: the same loop as a map script function (its parameters are
// its variables) called from outside, against a Lua function whose command
// asks the game mode as the map command does.
//
// MapPass256: one pass of the map script's running list, 256 functions each
// waiting on the face actions of its own tag on a map of 10,000 faces; the
// aim is 0.1 ms.
//
// Typical/10000: one game tick of 10,000 objects on a script of about 60
// headers with two queries (bench handlers) and a delay(1); the aim is 2 ms
// on one core. Heavy/500: 500 objects whose tick runs close to the 4096
// headers a call may run. Save/Load: 10,000 states of the typical script.
#include "bench/bench_runs.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "game/play/map_commands.h"
#include "compiler/ai_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_compiler.h"
#include "compiler/script_parse.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "game/script/script_interpreter.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Worked ticks: at i = 0, x = (7 * 3 - 5) / 2 % 11 = 8, which passes none of the three tests; at i
// = 1, x = 19 / 2 % 11 = 9, which calls rand. The operands are never negative, so Lua's // in the
// peer script gives the same quotients.
static const char* const bench_vmScript = R"(
int acc;
state spawn
{
    int i;
    int x;
    mainloop
    {
        i = 0;
        while (i < 120)
        {
            x = ((i + 7) * 3 - 5) / 2 % 11;
            if (x < 4 || x > 8 || x == 6)
                acc += rand(0, 7);
            i++;
        }
    }
}
)";

// Copying rand into a local makes each call read a local rather than look up the global table, and
// acc lives as an upvalue of tick.
static const char* const bench_luaScript = R"(
local acc = 0
local rand = rand
function tick()
    local i = 0
    local x
    while i < 120 do
        x = ((i + 7) * 3 - 5) // 2 % 11
        if x < 4 or x > 8 or x == 6 then
            acc = acc + rand(0, 7)
        end
        i = i + 1
    end
end
)";

// tick has no locals of its own: its three parameters are the variables, and the caller passes "0"
// for each. waiting parks its call on delaytag for the tag it is given.
static const char* const bench_mapScript = R"(
void tick(int acc, int i, int x)
{
    i = 0;
    while (i < 120)
    {
        x = ((i + 7) * 3 - 5) / 2 % 11;
        if (x < 4 || x > 8 || x == 6)
            acc += getgamemode();
        i++;
    }
}
void waiting(int tag)
{
    delaytag(tag);
}
)";

static const char* const bench_luaMapScript = R"(
local acc = 0
local gamemode = gamemode
function tick()
    local i = 0
    local x
    while i < 120 do
        x = ((i + 7) * 3 - 5) // 2 % 11
        if x < 4 or x > 8 or x == 6 then
            acc = acc + gamemode()
        end
        i = i + 1
    end
end
)";

// ticks starts at 0 and only grows, so the while condition keeps holding; each run of mainloop
// ends at delay(1). On the first tick, phase = (7 + 3) % 64 = 10, which is below 16, so health
// drops by 10 / 8 = 1.
static const char* const bench_typicalScript = R"(
int seen;
int idle;
int health;
state spawn
{
    int ticks;
    int phase;
    int x;
    mainloop
    {
        while (ticks >= 0)
        {
            ticks++;
            phase = (ticks * 7 + 3) % 64;
            if (hastarget() && targetinfront())
            {
                seen += 1;
                idle = 0;
            }
            else
            {
                idle += 1;
                if (idle > 100)
                    idle = 0;
            }
            if (phase < 16 || phase > 48)
                health = health - phase / 8;
            else
                health = health + 1;
            x = (seen * 3 + idle) / 2 - phase;
            if (x > 10 && idle < 50)
                seen -= 1;
            delay(1);
        }
    }
}
)";

namespace {

// An object that holds its own script state, so each of the 10,000 objects keeps separate
// variables and locals.
class BenchObject final : public CObject {
public:
    ScriptState state;
};

// The AI command table with the runtime's handlers, and two cheap queries.
void bench_SetUpCommands()
{
    // The static initialiser runs once per process, so every benchmark after the first reuses the
    // command table and the handlers set below.
    static const bool done = [] {
        AISCRIPTCOMMAND_Construct();
        AISCRIPTCOMMAND_InstallHandlers();
        // hastarget answers true every time, with no world lookup.
        AISCRIPTCOMMAND_GetCommand(AISCRIPTCOMMAND_GetCommandIndex("hastarget")).handler = [](CObject*, MapScriptThread*) {
            SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_AI).boolResult = 1;
        };
        AISCRIPTCOMMAND_GetCommand(AISCRIPTCOMMAND_GetCommandIndex("targetinfront")).handler =
            [](CObject*, MapScriptThread*) {
                // targetinfront answers the low bit of the caller's program counter: cheap, with
                // no world lookup.
                const ScriptState& state = *SCRIPTCOMMAND_GetCall(SCRIPT_LANGUAGE_AI).state;
                SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_AI).boolResult = state.programCounter & 1;
            };
        return true;
    }();
    (void)done;
}

const ScriptRecord& bench_Compile(const char* text)
{
    // The cache is keyed by the string's address, not its text, so each script constant above is
    // compiled once however many benchmarks use it.
    static std::map<const char*, std::unique_ptr<ScriptRecord>> scripts;
    std::unique_ptr<ScriptRecord>& record = scripts[text];
    if (!record) {
        bench_SetUpCommands();
        record = std::make_unique<ScriptRecord>();
        strcpy(record->name, "bench.txt");
        strcpy(record->folder, "aiscripts");
        // The compiler is given a writable copy of the source, not the constant itself.
        char* source = static_cast<char*>(malloc(strlen(text) + 1));
        strcpy(source, text);
        SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), *record, source);
    }
    return *record;
}

// count objects bound to the script, their variables and locals 0.
std::vector<std::unique_ptr<BenchObject>> bench_Objects(const ScriptRecord& script, int count)
{
    std::vector<std::unique_ptr<BenchObject>> objects;
    for (int i = 0; i < count; ++i) {
        auto object = std::make_unique<BenchObject>();
        // Binds the object's state to the script's spawn state; the last argument is the message
        // format used when spawn is missing.
        SCRIPTSTATE_Bind(object->state, script, "spawn", "bench", "%s: No spawn state found in script \"%s\"!");
        // Zeroes every variable and every state's locals, so all objects start the same; the
        // typical script relies on ticks starting at 0.
        for (uint32_t v = 0; v < object->state.variables.Size(); ++v)
            SCRIPTVALUE_SetWord(object->state.variables[v], 0);
        for (ScriptValueList& locals : object->state.stateLocals)
            for (uint32_t v = 0; v < locals.Size(); ++v)
                SCRIPTVALUE_SetWord(locals[v], 0);
        objects.push_back(std::move(object));
    }
    return objects;
}

// Checks and clamps as described for the rand command, so Lua pays for the same checks: negatives
// and a minimum above the maximum raise errors, and both bounds are clamped to 32767. rand(0, 7)
// returns rand() % 8, in the range 0 to 7.
int bench_LuaRand(lua_State* L)
{
    lua_Integer low = luaL_checkinteger(L, 1), high = luaL_checkinteger(L, 2);
    if (low < 0 || high < 0)
        return luaL_error(L, "Cannot generate negative random numbers!");
    if (low > high)
        return luaL_error(L, "Minimum value cannot be greater than the maximum value!");
    low = low > 32767 ? 32767 : low;
    high = high > 32767 ? 32767 : high;
    // When the bounds are equal, no random number is drawn.
    lua_pushinteger(L, low == high ? low : rand() % (high - low + 1) + low);
    return 1;
}

int bench_LuaGameMode(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(GAME_GetGameMode()));
    return 1;
}

// The map script of the map benchmarks, with the map commands' handlers.
void bench_InstallMapScript()
{
    // The map commands are built once per process, but every call parses and installs the script
    // again; each benchmark that calls this unloads the script at its end.
    static const bool commands = [] {
        MAPSCRIPTCOMMAND_Construct();
        MAPSCRIPTCOMMAND_InstallHandlers();
        return true;
    }();
    (void)commands;
    auto script = std::make_unique<ScriptRecord>();
    strcpy(script->name, "bench.map");
    char* source = static_cast<char*>(malloc(strlen(bench_mapScript) + 1));
    strcpy(source, bench_mapScript);
    // Map scripts go through the map script parser, not the AI compiler used by bench_Compile.
    MAPSCRIPTPARSE_ParseScript(*script, source);
    MAPSCRIPT_InstallMapScript(std::move(script));
}

// count faces in tag groups of 1 to groups, each group held by a face action.
std::vector<std::unique_ptr<CFaceActionObject>> bench_TaggedMap(uint32_t count, uint16_t groups)
{
    // One triangle that every face shares: vertex 0 at the origin, vertex 1 at x 65536 and vertex
    // 2 at z 65536.
    MapVertex* vertices = MAP_AllocateVertices(3);
    vertices[1].x = vertices[1].loadX = 65536;
    vertices[2].z = vertices[2].loadZ = 65536;
    MapFace* faces = MAP_AllocateFaces(count);
    for (uint32_t i = 0; i < count; ++i) {
        faces[i].vertexIndices = {0, 1, 2};
        // Tags run from 1 to groups. With 10,000 faces and 256 groups (10,000 = 39 * 256 + 16),
        // tags 1 to 16 get 40 faces and the rest get 39.
        faces[i].tag = uint16_t(1 + i % groups);
    }
    // Face properties and tag groups are built before any face action takes the faces of its tag.
    MAP_CalculateFaceProperties();
    MAP_BuildFaceTagGroups();
    std::vector<std::unique_ptr<CFaceActionObject>> actions;
    for (uint16_t tag = 1; tag <= groups; ++tag) {
        actions.push_back(std::make_unique<CFaceActionObject>());
        actions.back()->AddTaggedFaces(tag);
    }
    // The caller keeps these actions alive while scripts wait on them, and drops them before the
    // map records are freed.
    return actions;
}

} // namespace

static void MapVM(benchmark::State& run)
{
    bench_InstallMapScript();
    // Arguments pass as strings; the empty fourth one is left unused by tick's three parameters.
    for (auto _ : run)
        MAPSCRIPT_ExecuteFunction("tick", "0", "0", "0", "", nullptr);
    MAPSCRIPT_UnloadMapScript();
}
BENCHMARK(MapVM)->Repetitions(BENCH_Repetitions(5));

static void LuaMap(benchmark::State& run)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "gamemode", bench_LuaGameMode);
    // On failure Lua leaves the error message on top of the stack; the benchmark is skipped with
    // that message.
    if (luaL_dostring(L, bench_luaMapScript) != LUA_OK) {
        run.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    for (auto _ : run) {
        // tick is looked up by name on every call, as the map side finds its function by name.
        lua_getglobal(L, "tick");
        lua_call(L, 0, 0);
    }
    lua_close(L);
}
BENCHMARK(LuaMap)->Repetitions(BENCH_Repetitions(5));

static void MapPass256(benchmark::State& run)
{
    bench_InstallMapScript();
    std::vector<std::unique_ptr<CFaceActionObject>> actions = bench_TaggedMap(10000, 256);
    // Starts 256 calls of waiting, one per tag, each parked on delaytag, so every pass of the
    // running list finds all of them waiting.
    for (int tag = 1; tag <= 256; ++tag) {
        const std::string text = std::to_string(tag);
        MAPSCRIPT_ExecuteFunction("waiting", text.c_str(), "", "", "", nullptr);
    }
    uint32_t waiting = 0;
    // Only the last pass's count of waiting entries is kept for the counter.
    for (auto _ : run)
        waiting = MAPSCRIPT_Tick();
    run.counters["waiting"] = waiting;
    // The order matters: the script is unloaded first, then the face actions are dropped, and the
    // map records are freed last.
    MAPSCRIPT_UnloadMapScript();
    actions.clear();
    MAP_FreeMapRecords();
}
BENCHMARK(MapPass256)->Unit(benchmark::kMicrosecond);

static void VM(benchmark::State& run)
{
    const ScriptRecord& script = bench_Compile(bench_vmScript);
    std::vector<std::unique_ptr<BenchObject>> objects = bench_Objects(script, 1);
    BenchObject* object = objects[0].get();
    // The same object ticks every iteration, so acc keeps growing from run to run.
    for (auto _ : run)
        AISCRIPT_TickScript(&script, object->state, object);
    // The header count of the last run only; every run of this script takes the same branches,
    // because rand changes only acc.
    const double headers = SCRIPTINTERPRETER_GetLastRunHeaders();
    run.counters["headers"] = headers;
    // Rate and invert together give time per header: 2,000 headers a tick at 4 µs a tick would
    // show 2 ns.
    run.counters["ns_per_header"] =
        benchmark::Counter(headers * double(run.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Five runs each, taken at their best: the machine may be busy.
BENCHMARK(VM)->Repetitions(BENCH_Repetitions(5));

static void Lua(benchmark::State& run)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "rand", bench_LuaRand);
    if (luaL_dostring(L, bench_luaScript) != LUA_OK) {
        run.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    for (auto _ : run) {
        lua_getglobal(L, "tick");
        lua_call(L, 0, 0);
    }
    lua_close(L);
}
BENCHMARK(Lua)->Repetitions(BENCH_Repetitions(5));

static void Typical10000(benchmark::State& run)
{
    const ScriptRecord& script = bench_Compile(bench_typicalScript);
    std::vector<std::unique_ptr<BenchObject>> objects = bench_Objects(script, 10000);
    // One iteration is one game tick: every object's script is ticked once.
    for (auto _ : run)
        for (const std::unique_ptr<BenchObject>& object : objects)
            AISCRIPT_TickScript(&script, object->state, object.get());
    // Taken from the last object's run; all objects run the same script from the same start.
    run.counters["headers_per_object"] = SCRIPTINTERPRETER_GetLastRunHeaders();
}
BENCHMARK(Typical10000)->Unit(benchmark::kMillisecond);

static void Heavy500(benchmark::State& run)
{
    // Heavy reuses the 120-iteration VM loop, which runs far more headers per call than the
    // typical script.
    const ScriptRecord& script = bench_Compile(bench_vmScript);
    std::vector<std::unique_ptr<BenchObject>> objects = bench_Objects(script, 500);
    for (auto _ : run)
        for (const std::unique_ptr<BenchObject>& object : objects)
            AISCRIPT_TickScript(&script, object->state, object.get());
    run.counters["headers_per_object"] = SCRIPTINTERPRETER_GetLastRunHeaders();
}
BENCHMARK(Heavy500)->Unit(benchmark::kMillisecond);

static void Save10000(benchmark::State& run)
{
    const ScriptRecord& script = bench_Compile(bench_typicalScript);
    std::vector<std::unique_ptr<BenchObject>> objects = bench_Objects(script, 10000);
    int32_t size = 0;
    for (auto _ : run) {
        // A new memory file each iteration; the byte counter reports the last one's size.
        CMemoryFile stream;
        for (const std::unique_ptr<BenchObject>& object : objects)
            SCRIPTSTATE_Save(object->state, stream);
        size = stream.GetSize();
        stream.Close();
    }
    run.counters["bytes"] = size;
}
BENCHMARK(Save10000)->Unit(benchmark::kMillisecond);

static void Load10000(benchmark::State& run)
{
    const ScriptRecord& script = bench_Compile(bench_typicalScript);
    std::vector<std::unique_ptr<BenchObject>> objects = bench_Objects(script, 10000);
    CMemoryFile saved;
    for (const std::unique_ptr<BenchObject>& object : objects)
        SCRIPTSTATE_Save(object->state, saved);
    for (auto _ : run) {
        // Rewinds, so each pass reads the 10,000 states in the order they were saved.
        saved.Seek(0, 0);
        for (const std::unique_ptr<BenchObject>& object : objects)
            SCRIPTSTATE_Load(object->state, saved);
    }
    saved.Close();
}
BENCHMARK(Load10000)->Unit(benchmark::kMillisecond);

namespace {

// The console report, then our time over Lua's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the lowest adjusted real time per function across repetitions, skipping aggregate
    // rows, then prints as usual.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The key is the function name without arguments, which is what Ratio looks up.
            const auto known = m_times.find(run.run_name.function_name);
            const double time = run.GetAdjustedRealTime();
            if (known == m_times.end() || time < known->second)
                m_times[run.run_name.function_name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Summary() const
    {
        Ratio("VM", "Lua", "script VM / Lua 5.4");
        Ratio("MapVM", "LuaMap", "map script VM / Lua 5.4");
    }
    void Ratio(const char* ours, const char* theirs, const char* what) const
    {
        const auto vm = m_times.find(ours), lua = m_times.find(theirs);
        // A ratio is printed only when both sides ran, so filtering out either benchmark drops its
        // line.
        if (vm != m_times.end() && lua != m_times.end() && lua->second > 0)
            printf("%s, best of each: %.2f (%.0f ns against %.0f ns a tick)\n", what, vm->second / lua->second,
                   vm->second, lua->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The summary comes after every benchmark has run, when all best times are known.
    reporter.Summary();
    benchmark::Shutdown();
    return 0;
}
