// Compiles a large generated AI script and reports the lines compiled per
// second. The script mixes what real scripts hold (defines, variables,
// states with handlers and events, functions with loops, switches and
// command calls) and fills most of the 64 KB bytecode buffer.
#include "compiler/ai_script_commands.h"
#include "compiler/script_compiler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Builds the script text and returns it, with the count of its lines in the out parameter. The
// count comes to 24,101: 1 heading, 6,000 defines, 4,000 variables, 100 state declarations, 800
// functions of 14 lines and 100 state bodies of 28 lines.
static std::string bench_GenerateScript(int& lines)
{
    std::string s;
    lines = 0;
    // Every line passes through here, so comment lines and empty lines count toward lines/s just
    // as code does.
    auto line = [&](const std::string& text) {
        s += text;
        s += '\n';
        ++lines;
    };
    const int defines = 6000, variables = 4000, states = 100, functions = 800;
    line("// generated monster script");
    for (int i = 0; i < defines; ++i)
        line("#define TUNING_" + std::to_string(i) + " (" + std::to_string(i) + " * 4 + 1)");
    for (int i = 0; i < variables; ++i)
        line(std::string(i % 3 ? "int" : "bool") + " var" + std::to_string(i) + ";");
    for (int i = 0; i < states; ++i)
        line("state s" + std::to_string(i) + ";");
    for (int i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        line("// f" + n + ": walks a steps while b holds,");
        line("// stopping early when the player is in sight.");
        line("int f" + n + "(int a, bool b)");
        line("{");
        line("    // keep the monster moving");
        // With 800 functions and 6,000 defines, i % defines is just i, so f0 tests TUNING_0 and
        // f799 tests TUNING_799.
        line("    while (a > TUNING_" + std::to_string(i % defines) + " && b)");
        line("    {");
        line("        a -= 1;");
        line("        if (lookforplayer())");
        line("            break;");
        line("    }");
        line("    return a;");
        line("}");
        line("");
    }
    for (int i = 0; i < states; ++i) {
        const std::string n = std::to_string(i);
        line("state s" + n);
        line("{");
        line("    int ticks;");
        line("    onenter");
        line("    {");
        line("        ticks = 0;");
        line("        setanimation(\"walk\", 0, 1);");
        line("    }");
        line("    mainloop");
        line("    {");
        line("        ticks++;");
        line("        switch (ticks % 4)");
        line("        {");
        line("        case 0:");
        // Both modulos leave i unchanged (100 states against 4,000 variables and 800 functions),
        // so state s7 stores f7's result in var7.
        line("            var" + std::to_string(i % variables) + " = f" + std::to_string(i % functions) + "(ticks, true);");
        line("            break;");
        line("        default:");
        line("            turn(0, rand(0, 100), false);");
        line("            break;");
        line("        }");
        line("        if (ticks > 60)");
        // The states form a ring: each hands over to the next, and s99 wraps to s0.
        line("            changestate(s" + std::to_string((i + 1) % states) + ");");
        line("    }");
        line("    event(\"damaged\")");
        line("    {");
        line("        ticks = 0;");
        line("    }");
        line("}");
    }
    return s;
}

static void BM_CompileLargeAIScript(benchmark::State& state)
{
    AISCRIPTCOMMAND_Construct();
    int lines = 0;
    // The script is generated once, before the timed loop, so generation takes no part in the
    // time.
    const std::string source = bench_GenerateScript(lines);
    uint32_t written = 0;
    for (auto _ : state) {
        // Each compile gets its own writable copy of the source; the copy is made inside the timed
        // loop, so its cost is measured with the compile.
        char* text = static_cast<char*>(malloc(source.size() + 1));
        memcpy(text, source.c_str(), source.size() + 1);
        ScriptRecord record;
        strcpy(record.name, "generated.txt");
        strcpy(record.folder, "aiscripts");
        // Only the last iteration's byte count is kept; it is reported as the bytecode counter.
        written = SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), record, text);
        // Keeps the compiled code observed, so the compile cannot be dropped as unused.
        benchmark::DoNotOptimize(record.code.get());
    }
    state.counters["lines"] = lines;
    state.counters["bytecode"] = written;
    // Lines times iterations over the time taken; 24,101 lines at 50 ms a compile would show about
    // 482,000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileLargeAIScript)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
