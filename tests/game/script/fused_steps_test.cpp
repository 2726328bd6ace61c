// The interpreter runs common runs of headers as one step; scripts must
// behave, count headers and fail exactly as they do header by header.
#include "core/memory_file.h"
#include "core/random.h"
#include "game/script/ai_script.h"
#include "game/script/script_interpreter.h"
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

// Runs one script text on two Imps, one prepared with fused steps and one header by header, and
// checks after each tick that nothing tells them apart.
class FusedStepsTest : public RuntimeWorld {
public:
    // The script twice: once with fused steps, once header by header.
    std::pair<CMapObject*, CMapObject*> Pair(const std::string& text)
    {
        // Two separate records from the same text, so preparing one with fused steps leaves the
        // other's prepared steps untouched.
        const ScriptRecord& fused = Compile(text, "fused.txt");
        const ScriptRecord& single = Compile(text, "single.txt");
        // The flag picks fused steps (true) or one step per header (false); the test below counts
        // zero fused kinds on the false side.
        SCRIPTINTERPRETER_Prepare(fused, true);
        SCRIPTINTERPRETER_Prepare(single, false);
        CMapObject* a = Spawn("Imp");
        CMapObject* b = Spawn("Imp");
        Bind(a, fused);
        Bind(b, single);
        return {a, b};
    }
    static std::string Saved(const ScriptState& state)
    {
        CMemoryFile stream;
        SCRIPTSTATE_Save(state, stream);
        // The bytes are copied out before Close, so whole states compare as strings and any
        // differing saved field fails the check.
        std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        stream.Close();
        return bytes;
    }
    // One tick of each: the same error, headers and state.
    void TickBoth(CMapObject* a, CMapObject* b, int tick)
    {
        // Each header count is read straight after its run, since it reports only the latest run
        // and the second tick would replace it.
        const std::string errorA = Error([&] { AISCRIPT_TickScript(a->script, a->scriptState, a); });
        const uint32_t headersA = SCRIPTINTERPRETER_GetLastRunHeaders();
        const std::string errorB = Error([&] { AISCRIPT_TickScript(b->script, b->scriptState, b); });
        const uint32_t headersB = SCRIPTINTERPRETER_GetLastRunHeaders();
        EXPECT_EQ(errorA, errorB) << tick;
        EXPECT_EQ(headersA, headersB) << tick;
        EXPECT_EQ(Saved(a->scriptState), Saved(b->scriptState)) << tick;
    }
};

TEST_F(FusedStepsTest, EveryFusedStepMatchesItsHeaders)
{
    CMapObject *a, *b;
    // The script uses arithmetic, bitwise and comparison operators, long || and && chains,
    // compound assignments, loops and rand, so many runs of headers can be fused.
    std::tie(a, b) = Pair(R"(
        int v; int w; bool flag; float range;
        state spawn
        {
            int i; int x; int y; float f; bool b;
            mainloop
            {
                range = calcrangetotarget();
                f = range;
                b = v > 3;
                i = 0;
                while (i < 40)
                {
                    x = ((i + 7) * 3 - 5) / 2 % 11;
                    y = (x | 12) ^ 5 & 9;
                    y = y + (5 - 2 * x);
                    if (x < 4 || x > 8 || x == 6 || f <= 2 || f >= 1 || b && y != 3)
                        v += rand(0, 7);
                    if (f == 0 || b == 1)
                        w -= 2;
                    w *= -1;
                    w /= 1;
                    w %= 1000;
                    v = v + x * 2;
                    i++;
                }
                while (i > 30)
                    i--;
                while (v < 0)
                    v++;
                flag = i >= 30 && v != 0;
                delay(1);
            }
        }
    )");
    // Steps below SCRIPTSTEP_CONST_OPERATOR are not counted; those below SCRIPTSTEP_CONST_LOCAL
    // are grouped by their top four bits, those below SCRIPTSTEP_PUSH_INTS by their top five, and
    // the rest by their full value, so variants of one kind that differ only in low bits count
    // once.
    auto fusedSteps = [](const CMapObject* object) {
        std::set<uint8_t> kinds;
        // Each operator and assignment kind counts once.
        for (uint8_t step : object->script->prepared->steps)
            if (step >= SCRIPTSTEP_CONST_OPERATOR)
                kinds.insert(step < SCRIPTSTEP_CONST_LOCAL ? uint8_t(step & 0xF0)
                                                           : step < SCRIPTSTEP_PUSH_INTS ? uint8_t(step & 0xF8) : step);
        return kinds.size();
    };
    EXPECT_EQ(fusedSteps(a), 11u); // every kind of fused step is there
    EXPECT_EQ(fusedSteps(b), 0u);
    // Both objects start from the same zeroed variables, so their states can be compared byte for
    // byte from the first tick.
    for (ScriptState* state : {&a->scriptState, &b->scriptState})
        for (uint32_t i = 0; i < state->variables.Size(); ++i)
            SCRIPTVALUE_SetWord(state->variables[i], 0);
    for (int tick = 0; tick < 6; ++tick) {
        // The game's generator draws alike for both.
        const unsigned seed = unsigned(100 + tick);
        // Reseeding before each run makes rand draw the same numbers for both objects; without it
        // the second run would continue the first run's sequence and v would differ.
        RANDOM_Seed(seed);
        const std::string errorA = Error([&] { AISCRIPT_TickScript(a->script, a->scriptState, a); });
        const uint32_t headersA = SCRIPTINTERPRETER_GetLastRunHeaders();
        RANDOM_Seed(seed);
        const std::string errorB = Error([&] { AISCRIPT_TickScript(b->script, b->scriptState, b); });
        EXPECT_EQ(errorA, errorB);
        EXPECT_EQ(headersA, SCRIPTINTERPRETER_GetLastRunHeaders());
        EXPECT_EQ(Saved(a->scriptState), Saved(b->scriptState)) << tick;
    }
}

TEST_F(FusedStepsTest, TheHeaderLimitFallsAtTheSameHeader)
{
    // Padding moves the 4097th header across every position of the steps.
    for (int padding = 0; padding < 6; ++padding) {
        // Zero to five extra i++ statements shift the loop's headers, so the limit lands on a
        // different header each time.
        std::string pad;
        for (int i = 0; i < padding; ++i)
            pad += "i++;\n";
        CMapObject *a, *b;
        // i only grows inside the loop, so once the condition holds only the header limit ends it.
        std::tie(a, b) = Pair("int v; state spawn { int i; int x; mainloop { " + pad +
                              "while (i >= -1000000) { x = (i + 7) * 3 - 5; if (x < 4 || x > 8) v += 1; "
                              "i++; } } }");
        TickBoth(a, b, padding);
        EXPECT_NE(Error([&] { AISCRIPT_TickScript(a->script, a->scriptState, a); }), "");
    }
}

TEST_F(FusedStepsTest, MissingValuesAndLocalsFailAtTheSameHeader)
{
    // Fused steps whose values are not there run header by header and stop
    // where a single header would.
    CMapObject *a, *b;
    std::tie(a, b) = Pair("int v; state spawn { int i; mainloop { v = i + 1; } }");
    for (CMapObject* object : {a, b})
        object->scriptState.stateLocals[0].Clear(); // the local is gone
    TickBoth(a, b, 0);
    // A further tick still fails with the parsing error, so the failed run did not bring the local
    // back.
    EXPECT_EQ(Error([&] { AISCRIPT_TickScript(a->script, a->scriptState, a); }), "AISCRIPT_TickScript: Parsing error!");
}
