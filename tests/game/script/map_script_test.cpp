// The map script runtime: slices, waits, skipping, marks from outside, the
// pass over the running list, face actions started by map code, and the
// running list in saved games.
#include "core/byte_order.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/play/script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_bytecode.h"
#include "compiler/script_parse.h"
#include "game/script/face_action_object.h"
#include "game/script/map_script.h"
#include "tests/game/script/runtime_world.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>

namespace {

// Bytes of map script code.
class MapCode {
public:
    // Appends one header byte and returns the builder, so a whole program chains as one
    // expression, for example MapCode().h(a).i32(b).h(c).
    MapCode& h(uint8_t header)
    {
        m_bytes.push_back(header);
        return *this;
    }
    MapCode& i32(int32_t value)
    {
        // The operand goes through BYTEORDER_WriteU32, the same writer the save tests use for
        // their expected bytes. A negative value keeps its bits through the cast, so -7 is written
        // as the word 0xFFFFFFF9.
        uint8_t b[4];
        BYTEORDER_WriteU32(b, uint32_t(value));
        m_bytes.insert(m_bytes.end(), b, b + 4);
        return *this;
    }
    MapCode& str(const char* text)
    {
        // A string is a length byte that counts the terminating zero, then the text and that zero:
        // "Medkit" gives the byte 7 followed by seven bytes. A text of 127 characters gives the
        // length byte 128, which the runtime refuses.
        m_bytes.push_back(uint8_t(strlen(text) + 1));
        m_bytes.insert(m_bytes.end(), text, text + strlen(text) + 1);
        return *this;
    }
    MapCode& repeat(uint8_t header, int count)
    {
        // Appends count copies of one header; a count of zero appends nothing, which the fused-run
        // cases rely on when they need no pops.
        m_bytes.insert(m_bytes.end(), size_t(count), header);
        return *this;
    }
    // InstallCode copies these bytes to the start of a fresh code buffer.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

// Adds face action types and a face action script to the runtime world, and turns startcutscene
// into a logging marker so each case can see how far a map function got.
class MapScriptTest : public RuntimeWorld {
protected:
    std::string ExtraTypes() override
    {
        // Holder runs hold.txt. Loose carries notagarg, which makes it take no faces and keep its
        // first argument as text. SampleDoor is the moving door in the sample map case. Grunt is
        // the spawner type the first sample map needs.
        return "Holder : FaceActionObject { script = \"hold.txt\" }\n"
               "Loose : FaceActionObject { + notagarg }\n"
               "SampleDoor : FaceActionObject { script = \"door.txt\" speed = 64 }\n"
               // What the first sample map lists for its spawner.
               "Grunt : MapObject { }\n";
    }
    std::vector<DefFile> ExtraScripts() override
    {
        // The mainloop delays forever, so a Holder stays alive and keeps holding its tag until a
        // case sets its flags directly.
        return {{"faceactionscripts/hold.txt",
                 "state start { mainloop { delay(1); } }\nevent_instant(\"reactivate\") { addflag(3); }\n"}};
    }
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        BuildScriptSets();
        // "startcutscene" becomes the tests' marker: it logs its name and
        // runs what a test hooks onto it, which may call into the map script
        // runtime while the command runs.
        onMark = nullptr;
        // marks and onMark are static, so they are reset before each case; otherwise counts would
        // carry over from earlier cases.
        marks.clear();
        // The replacement is a lambda without captures, which is why everything it touches is
        // static. It takes its one string argument off the stack as a real command would, so the
        // stack checks still hold.
        MAPSCRIPTCOMMAND_GetCommand(MAPSCRIPTCOMMAND_GetCommandIndex("startcutscene")).handler = [](CObject*,
                                                                                                    MapScriptThread*) {
            ScriptArguments args = ScriptCall<SCRIPT_LANGUAGE_MAP>::Args(1);
            // 128 bytes holds the longest string the runtime reads, 127 characters, plus its
            // terminating zero.
            char name[128];
            args.String(0, name);
            args.Pop();
            // Marks compares whole entries in exactly this form.
            marks.push_back("StartCutscene " + std::string(name));
            // The hook runs while the command is still inside a slice, so it can start, clear or
            // re-enter map functions in the middle of a pass.
            if (onMark)
                onMark(name);
        };
    }
    static void (*onMark)(const char* name);
    // What the marker command logged, in order.
    static std::vector<std::string> marks;

    // Compiles the text as the map's script.
    static void Install(const std::string& text)
    {
        // The parser works on a mutable char buffer, so the text is copied into a malloc'd block
        // that includes its terminator, and the record is then installed as the map's only script.
        auto record = std::make_unique<ScriptRecord>();
        TEXT_Copy(record->name, "test.map");
        TEXT_Copy(record->folder, "mapscriptincludes");
        char* source = static_cast<char*>(malloc(text.size() + 1));
        memcpy(source, text.c_str(), text.size() + 1);
        FatalErrorCatcher catcher;
        MAPSCRIPTPARSE_ParseScript(*record, source);
        MAPSCRIPT_InstallMapScript(std::move(record));
    }
    // A map script of one function "f" of raw code.
    static void InstallCode(const MapCode& code, std::vector<uint32_t> parameters = {})
    {
        auto record = std::make_unique<ScriptRecord>();
        TEXT_Copy(record->name, "raw.map");
        // The () zero-fills the whole capacity, so every byte past the written code reads as zero.
        // size marks where the code ends; the load checks compare return addresses and program
        // counters against it.
        record->code.reset(new uint8_t[SCRIPT_CODE_CAPACITY]());
        memcpy(record->code.get(), code.bytes().data(), code.bytes().size());
        record->capacity = SCRIPT_CODE_CAPACITY;
        record->size = uint32_t(code.bytes().size());
        // The one function starts at offset 0. It has one local per parameter, so a call from
        // outside can store its arguments in them.
        ScriptFunctionDef f = {};
        TEXT_Copy(f.name, "f");
        f.code = 0;
        f.parameters = parameters;
        f.locals.resize(parameters.size());
        record->functions.push_back(f);
        MAPSCRIPT_InstallMapScript(std::move(record));
    }
    static void Run(const char* name, const char* a = "", const char* b = "", const char* c = "", const char* d = "",
                    CObject* activator = nullptr)
    {
        // Forwards four argument texts and an optional activator. The name lookup ignores case, as
        // the call with "G" shows.
        MAPSCRIPT_ExecuteFunction(name, a, b, c, d, activator);
    }
    // Faces in a row along x, one unit wide, with the tags.
    static void MakeFaces(const std::vector<uint16_t>& tags)
    {
        std::vector<TestVertex> vertices;
        std::vector<std::vector<uint32_t>> faces;
        for (size_t i = 0; i < tags.size(); ++i) {
            // Face i spans x = 2i to 2i+1, which leaves a one-unit gap before the next face. With
            // tags {5, 5, 6}, faces 0 and 1 form the tag-5 group and face 2 forms the tag-6 group.
            const int32_t x = int32_t(i) * 2;
            const uint32_t base = uint32_t(vertices.size());
            vertices.insert(vertices.end(), {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}});
            faces.push_back({base, base + 1, base + 2, base + 3});
        }
        TEST_MakeMap(vertices, faces);
        // Tags are set after the map is built, and the groups are built only once all tags are in
        // place, so each group lists every face of its tag.
        for (size_t i = 0; i < tags.size(); ++i)
            MAP_GetFace(uint32_t(i))->tag = tags[i];
        MAP_BuildFaceTagGroups();
    }
    // How many times the marker command ran with the name.
    int Marks(const std::string& name) const
    {
        int count = 0;
        for (const std::string& call : marks)
            count += call == "StartCutscene " + name;
        return count;
    }
    static std::vector<uint8_t> Saved()
    {
        CMemoryFile stream;
        MAPSCRIPT_SaveState(stream);
        // The bytes are copied out before Close, so the vector does not depend on the stream's
        // buffer.
        std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
        stream.Close();
        return bytes;
    }
    // The bytes are taken by value, so the attached buffer outlives the whole LoadState call,
    // including on a failed load.
    static void Load(std::vector<uint8_t> bytes)
    {
        CMemoryFile stream;
        stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
        MAPSCRIPT_LoadState(stream);
    }
};

void (*MapScriptTest::onMark)(const char* name);
std::vector<std::string> MapScriptTest::marks;

TEST_F(MapScriptTest, DelaysEndTheSliceAndResumeThatManyTicksLater)
{
    Install("void f(void) { delay(3); startcutscene(\"late\"); delay(0); startcutscene(\"now\"); delay(1); }\n"
            "void g(void) { startcutscene(\"g\"); }");
    Run("f");
    // f is still running because delay(3) ended its first slice. Each Tick returns how many
    // functions are left running, and on the fourth Tick that count falls to 0.
    ASSERT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
    EXPECT_EQ(MAPSCRIPT_Tick(), 1u);
    EXPECT_EQ(MAPSCRIPT_Tick(), 1u);
    EXPECT_EQ(Marks("late"), 0);
    // The third Tick resumes f; delay(0) lets both marks run in the same slice.
    MAPSCRIPT_Tick();
    // A delay of 0 goes straight on.
    EXPECT_EQ(Marks("late"), 1);
    EXPECT_EQ(Marks("now"), 1);
    EXPECT_EQ(MAPSCRIPT_Tick(), 0u);

    // A function that never waits is gone before the call returns.
    Run("G");
    // The call with "G" ran g, so function names are matched without regard to case.
    EXPECT_EQ(Marks("g"), 1);
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 0u);
    EXPECT_EQ(Error([] { Run("nosuch"); }), "MAPSCRIPT_ExecuteFunction: Invalid map script name, \"nosuch\"!");
}

TEST_F(MapScriptTest, ARecordStartedDuringThePassIsVisitedInTheSamePass)
{
    Install("void f(void) { startcutscene(\"start\"); delay(5); }\n"
            "void w(void) { delay(2); startcutscene(\"w\"); }");
    onMark = [](const char* name) {
        if (std::string(name) == "start")
            MAPSCRIPT_ExecuteFunction("w", "", "", "", "", nullptr);
    };
    Run("f");
    // f's slice started w (its own first slice took one tick of its delay);
    // the pass gives w another: its delay is spent in this tick.
    ASSERT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 2u);
    // w was set running with a delay of 2 while f's slice ran. Its mark appears on the second
    // Tick, not the first.
    MAPSCRIPT_Tick();
    EXPECT_EQ(Marks("w"), 0);
    MAPSCRIPT_Tick();
    EXPECT_EQ(Marks("w"), 1);
    // w has returned, so only f, still inside its delay(5), is left running.
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
}

TEST_F(MapScriptTest, TheSliceRunsAt4096HeadersAndNotOneMore)
{
    // Popping an empty stack does nothing: 4095 pops and a return are 4096
    // headers.
    InstallCode(MapCode().repeat(MAPSCRIPT_OP_POP, 4095).h(MAPSCRIPT_OP_RETURN));
    // Error returns an empty text when nothing failed: 4095 pops plus the return make exactly 4096
    // headers, which is allowed.
    EXPECT_EQ(Error([] { Run("f"); }), "");
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 0u);
    // One more pop makes 4097 headers, one past the limit, so the slice is reported as an infinite
    // loop.
    InstallCode(MapCode().repeat(MAPSCRIPT_OP_POP, 4096).h(MAPSCRIPT_OP_RETURN));
    EXPECT_EQ(Error([] { Run("f"); }), "mapscript_TickScript: Map script in infinite loop in function \"f\"!");
}

TEST_F(MapScriptTest, HeadersOfTheMapNumbering)
{
    const int32_t word = 0x12345678;
    const struct {
        const char* what;
        MapCode code;
        uint32_t stackAfter; // values left on the stack
        int32_t top;         // the top's first word
        uint32_t topType;
    } cases[] = {
        {"logical or converts and gives an int", MapCode().h(20).h(1).h(21).i32(0).h(4), 1, 1, SCRIPT_TYPE_INT},
        {"logical and reads words", MapCode().h(22).i32(0).h(21).i32(1).h(5), 1, 0, SCRIPT_TYPE_FLOAT},
        {"equal converts: 2.0 equals 2", MapCode().h(22).i32(2).h(21).i32(2).h(9), 1, 1, SCRIPT_TYPE_FLOAT},
        {"less reads words", MapCode().h(21).i32(-1).h(21).i32(1).h(11), 1, 1, SCRIPT_TYPE_INT},
        {"remainder keeps the left sign", MapCode().h(21).i32(-7).h(21).i32(2).h(19), 1, -1, SCRIPT_TYPE_INT},
        {"exclusive or", MapCode().h(21).i32(word).h(21).i32(word).h(7), 1, 0, SCRIPT_TYPE_INT},
        {"a switch without a match keeps its value",
         MapCode().h(21).i32(7).h(29).i32(1).i32(3).i32(0), 1, 7, SCRIPT_TYPE_INT},
        {"a matching switch pops and jumps", MapCode().h(21).i32(3).h(29).i32(1).i32(3).i32(23).h(21).i32(9), 0, 0, 0},
        {"jump if false pops", MapCode().h(20).h(0).h(27).i32(7), 0, 0, 0},
    };
    // A return is appended to each case's code. Values left behind stay on the map state's stack
    // after f returns, which is why the stack can be inspected afterwards.
    for (const auto& c : cases) {
        MapCode code = c.code;
        InstallCode(code.h(MAPSCRIPT_OP_RETURN));
        Run("f");
        const ScriptValueList& stack = MAP_GetMapScriptState()->stack;
        ASSERT_EQ(stack.Size(), c.stackAfter) << c.what;
        if (c.stackAfter) {
            EXPECT_EQ(SCRIPTVALUE_GetWord(stack[stack.Size() - 1]), c.top) << c.what;
            EXPECT_EQ(stack[stack.Size() - 1].type, c.topType) << c.what;
        }
    }
    // The remaining programs must each stop the run with the given error text.
    InstallCode(MapCode().h(21).i32(1).h(21).i32(0).h(18).h(3));
    EXPECT_EQ(Error([] { Run("f"); }), "mapscript_TickScript: Division by zero in map script function \"f\"!");
    InstallCode(MapCode().h(46));
    EXPECT_EQ(Error([] { Run("f"); }), "mapscript_TickScript: Parsing error!");
    // 127 characters give a length byte of 128, one more than the reader takes.
    InstallCode(MapCode().h(23).str(std::string(127, 'x').c_str()).h(3));
    EXPECT_EQ(Error([] { Run("f"); }), "mapscript_ReadStringFromBuffer: String length exceeds 127 characters!");
}

TEST_F(MapScriptTest, CallsFromOutsideConvertTheirArgumentTexts)
{
    Install("void two(int a, int b) { }\nvoid words(string s, bool b) { }\n"
            "void five(int a, int b, int c, int d, int e) { }\nvoid open(void) { startcutscene(\"opened\"); }");
    const ScriptState& state = *MAP_GetMapScriptState();
    // Argument texts become numbers by their leading digits: "12abc" gives 12 and "2.5" gives 2
    // for an int parameter. The third text has no parameter to go to.
    Run("two", "12abc", "2.5", "9");
    EXPECT_EQ(SCRIPTVALUE_GetWord(state.functionLocals[0][0]), 12);
    EXPECT_EQ(SCRIPTVALUE_GetWord(state.functionLocals[0][1]), 2);
    Run("words", "hello", "yes");
    char text[128];
    SCRIPTVALUE_GetString(state.functionLocals[1][0], text);
    EXPECT_STREQ(text, "hello");
    // A text like "yes" for a bool parameter is stored as an int with the value 0.
    EXPECT_EQ(state.functionLocals[1][1].type, SCRIPT_TYPE_INT);
    EXPECT_EQ(SCRIPTVALUE_GetWord(state.functionLocals[1][1]), 0);
    EXPECT_TRUE(state.stack.Empty());
    EXPECT_EQ(Error([] { Run("five", "1", "2", "3", "4"); }),
              "MAPSCRIPT_ExecuteFunction: Only map script functions with 4 or less arguments can be called by face "
              "actions!");
    // A refused call leaves its four pushed arguments on the stack.
    EXPECT_EQ(state.stack.Size(), 4u);

    MAPSCRIPT_ExecuteOpenFunctions();
    EXPECT_EQ(Marks("opened"), 1);
    Install("void open(int a) { }");
    // An open function that takes arguments is a fatal error, not an ordinary script error.
    EXPECT_NE(Fatal([] { MAPSCRIPT_ExecuteOpenFunctions(); }).find("\"open\" script has arguments, which is illegal!"),
              std::string::npos);
}

TEST_F(MapScriptTest, SkippingRunsTheRemainingDelaysAtOnce)
{
    Install("void cut(void) { allowskip(true); delay(500); startcutscene(\"a\"); delay(500); startcutscene(\"b\"); }\n"
            "void plain(void) { delay(500); }");
    Run("plain");
    // plain is the only function running and it does not allow skipping. The call still returns 1
    // and plain is not marked skipped, so the count covers every listed function, not only the
    // skippable ones.
    EXPECT_EQ(MAPSCRIPT_SkipRunningFunctions(), 1u);
    EXPECT_EQ(MAPSCRIPT_GetRunningFunction(0)->skipped, 0);
    Run("cut");
    MAPSCRIPT_Tick();
    // The hint is shown every tick while the skippable function runs.
    EXPECT_EQ(HUD_GetState().prompt, 5u);
    HUD_Construct(); // no prompt
    // Now both functions are counted, but only cut allows skipping.
    EXPECT_EQ(MAPSCRIPT_SkipRunningFunctions(), 2u);
    MAPSCRIPT_Tick();
    // One Tick after the skip runs both of cut's 500-tick delays, and the hint is no longer shown.
    EXPECT_EQ(Marks("a"), 1);
    EXPECT_EQ(Marks("b"), 1);
    EXPECT_EQ(HUD_GetState().prompt, HUD_NO_PROMPT);
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
}

TEST_F(MapScriptTest, DelaytagWaitsForTheFaceActionsOfItsTag)
{
    MakeFaces({5, 5, 6});
    Install("void f(void) { Holder(5, 1, 2, 3, 4); delaytag(5); startcutscene(\"done\"); }\n"
            "void g(void) { delaytag(6); delay(1); startcutscene(\"g\"); }\n"
            "void h(void) { Holder(0, 1, 2, 3, 4); Holder(65536, 0, 0, 0, 0); Holder(-3, 0, 0, 0, 0); }\n"
            "void loose(void) { Loose(\"x\", \"a\", \"b\", \"c\", \"d\"); }");
    CMapObject* activator = Spawn("Imp");
    // The activator passed from outside is carried on to the face action that f starts.
    Run("f", "", "", "", "", activator);
    CFaceActionObject* action = FACEACTION_Get(MAP_GetFace(0)->faceActionObject);
    ASSERT_NE(action, nullptr);
    // Tag 5 covers faces 0 and 1, so the action holds both. Its arguments are kept as texts,
    // including the tag.
    EXPECT_EQ(action->faces, (std::vector<uint32_t>{0, 1}));
    EXPECT_STREQ(action->arguments[0], "5");
    EXPECT_STREQ(action->arguments[4], "4");
    EXPECT_EQ(action->activator, activator);
    MAPSCRIPT_Tick();
    MAPSCRIPT_Tick();
    EXPECT_EQ(Marks("done"), 0);
    // Flag 4 lets the function go on.
    action->actionFlags |= FACEACTION_NOHOLD;
    MAPSCRIPT_Tick();
    EXPECT_EQ(Marks("done"), 1);

    // A tag no face action holds clears the wait at the next slice.
    Run("g");
    MAPSCRIPT_Tick();
    EXPECT_EQ(Marks("g"), 1);

    // Tags outside 1 to 65535 start nothing; the values are popped.
    const int32_t objects = OBJECT_GetNumObjects();
    Run("h");
    // Each out-of-range start still creates its object, which is queued for removal, so the object
    // count goes up by exactly three.
    EXPECT_EQ(OBJECT_GetNumObjects() - objects, 3); // created and queued for removal
    EXPECT_TRUE(MAP_GetMapScriptState()->stack.Empty());
    EXPECT_EQ(MAP_GetFace(2)->faceActionObject, nullptr);

    // A second start on a held tag tells the running action to reactivate
    // when it repeats; it starts nothing new.
    action->actionFlags |= FACEACTION_REPEATABLE;
    Run("f");
    // No new action is created; instead a flag is set on the action that already exists.
    EXPECT_TRUE(action->actionFlags & 0x8);
    EXPECT_EQ(FACEACTION_Get(MAP_GetFace(0)->faceActionObject), action);

    // A type without tag argument takes no faces and keeps its texts.
    Run("loose");
    CObjectIterator looseOnes("Loose");
    const CFaceActionObject* loose = FACEACTION_Get(looseOnes.Next());
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->faces.empty());
    EXPECT_STREQ(loose->arguments[0], "x");
    EXPECT_STREQ(loose->arguments[2], "b");
}

TEST_F(MapScriptTest, AFaceActionOfAnotherKindIsUnknown)
{
    InstallCode(MapCode().h(21).i32(1).h(21).i32(2).h(21).i32(3).h(21).i32(4).h(21).i32(5).h(1).str("Medkit").h(3));
    // The five values are pushed, then a face action start names Medkit. Medkit is not a face
    // action type, so the start is refused.
    EXPECT_EQ(Error([] { Run("f"); }), "mapscript_TriggerFaceAction: Unknown face action \"Medkit\"!");
}

TEST_F(MapScriptTest, ASliceWhoseRecordIsClearedEndsQuietly)
{
    Install("void f(void) { startcutscene(\"clear\"); startcutscene(\"after\"); delay(1); }\n"
            "void w(void) { delay(9); }");
    onMark = [](const char* name) {
        if (std::string(name) == "clear") {
            // The list goes, and others come in its place.
            MAPSCRIPT_ClearRunningFunctions();
            for (int i = 0; i < 64; ++i)
                MAPSCRIPT_ExecuteFunction("w", "", "", "", "", nullptr);
        }
    };
    Run("f");
    // The second mark never runs, and the Tick that follows keeps all 64 waiting records.
    EXPECT_EQ(Marks("after"), 0);
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 64u);
    MAPSCRIPT_Tick();
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 64u);
}

TEST_F(MapScriptTest, APassThatKeepsAppendingRecordsIsAnInfiniteLoop)
{
    Install("void spin(void) { delay(1); startcutscene(\"again\"); }");
    // Every resumed spin starts another spin. Records started during a pass are visited in that
    // same pass, so the pass never ends and the error names the function.
    onMark = [](const char*) { MAPSCRIPT_ExecuteFunction("spin", "", "", "", "", nullptr); };
    Run("spin");
    EXPECT_EQ(Error([] { MAPSCRIPT_Tick(); }), "MAPSCRIPT_Tick: Map script in infinite loop in function \"spin\"!");
}

TEST_F(MapScriptTest, ASectionCountNoMapCanHoldStopsTheScriptNamingTheMap)
{
    MAP_SetMapName("maps/typo.map");
    const struct {
        const char* count;
        uint32_t sections; // kept; refused counts keep the last good one
        const char* error;
    } cases[] = {
        {"3", 3, ""},
        {"-1", 3, "mapscriptcommand_SetNumSections: Invalid number of sections, -1 in map \"maps/typo.map\"!"},
        {"65535", 65535, ""},
        {"65536", 65535,
         "mapscriptcommand_SetNumSections: Invalid number of sections, 65536 in map \"maps/typo.map\"!"},
        {"2147483647", 65535,
         "mapscriptcommand_SetNumSections: Invalid number of sections, 2147483647 in map \"maps/typo.map\"!"},
        {"0", 0, ""},
    };
    for (const auto& c : cases) {
        Install(std::string("void open(void) { setnumsections(") + c.count + "); startcutscene(\"after\"); }");
        marks.clear();
        EXPECT_EQ(Error([] { MAPSCRIPT_ExecuteOpenFunctions(); }), c.error) << c.count;
        EXPECT_EQ(MAP_GetNumSections(), c.sections) << c.count;
        // The script stopped at the refusal: nothing after it ran.
        EXPECT_EQ(Marks("after"), c.error[0] ? 0 : 1) << c.count;
        MAPSCRIPT_ClearRunningFunctions();
    }
    // The section count and map name are shared state, so they are reset here for the cases that
    // follow.
    MAP_SetNumSections(0);
    MAP_SetMapName("");
}

TEST_F(MapScriptTest, ActivatorsAreForgottenWhenTheirObjectIsDeleted)
{
    Install("void f(void) { delay(10); }");
    CMapObject* activator = Spawn("Imp");
    Run("f", "", "", "", "", activator);
    Run("f", "", "", "", "", nullptr);
    OBJECT_RemoveObject(activator);
    // Once the removal has been processed, the first record's activator is cleared rather than
    // left pointing at the deleted object.
    OBJECT_TickObjects();
    EXPECT_EQ(MAPSCRIPT_GetRunningFunction(0)->activator, nullptr);
}

TEST_F(MapScriptTest, TheRunningListSavesByteForByte)
{
    Install("void f(int a) { allowskip(true); delaytag(7); delay(20); }\nvoid g(void) { f(1); }");
    // An empty list saves as a four-byte record count of zero.
    EXPECT_EQ(Saved(), (std::vector<uint8_t>{0, 0, 0, 0}));
    CMapObject* activator = Spawn("Imp");
    Run("g", "", "", "", "", activator);
    const std::vector<uint8_t> saved = Saved();
    // One record: allow skip, skipped, function 0 (f, called from g), return
    // addresses {0, the call's operand}, return functions {-1, 1}, the
    // activator's index, delay 19, wait tag 7, the program counter.
    const MapScriptThread& thread = *MAPSCRIPT_GetRunningFunction(0);
    // The two flag bytes, allow skip set and skipped clear, followed by function 0 as four bytes.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0};
    auto u32 = [&](uint32_t value) {
        uint8_t b[4];
        BYTEORDER_WriteU32(b, value);
        expected.insert(expected.end(), b, b + 4);
    };
    u32(2);
    u32(0);
    u32(thread.returnAddresses[1]);
    u32(2);
    u32(0xFFFFFFFF);
    u32(1);
    u32(uint32_t(OBJECT_GetObjectIndex(activator)));
    // 20 minus the one tick that the first slice already counts.
    u32(19);
    u32(7);
    u32(thread.programCounter);
    // A four-byte count plus a 46-byte record makes 50 bytes in all.
    EXPECT_EQ(saved.size(), 4u + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 4, saved.end()), expected);
    EXPECT_EQ(thread.function, 0);

    MAPSCRIPT_ClearRunningFunctions();
    Load(saved);
    // Loading reproduces the same bytes, and the saved object index resolves back to the same
    // activator.
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(MAPSCRIPT_GetRunningFunction(0)->activator, activator);
}

TEST_F(MapScriptTest, LoadingRefusesARunningListThatDoesNotFitTheScript)
{
    Install("void f(void) { delay(20); }\nvoid g(void) { f(); }");
    Run("g");
    const std::vector<uint8_t> good = Saved();
    // Offsets in the record: 4 allow skip, 6 function, 10 return count, 14 and
    // 18 return addresses, 22 return function count, 26 and 30 return
    // functions, 34 activator, 38 delay, 42 wait tag, 46 program counter.
    auto with = [&](size_t at, uint32_t value) {
        // Writes a word at the given offset into a copy of the good bytes, so each case breaks
        // exactly one field.
        std::vector<uint8_t> bytes = good;
        BYTEORDER_WriteU32(bytes.data() + at, value);
        return bytes;
    };
    std::vector<uint8_t> badFlag = good;
    badFlag[4] = 2;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a count beyond the bytes", with(0, 1000)},
        {"a flag that is no bool", badFlag},
        {"a function outside the script", with(6, 2)},
        {"no return address", with(10, 0)},
        {"a return address past the code", with(18, 0x10000)},
        {"return functions unlike the addresses", with(22, 1)},
        {"a return function outside the script", with(30, 7)},
        {"a program counter past the code", with(46, 0x10000)},
        {"a stream that ends early", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    // Every refused load leaves the list empty; no record is partly restored.
    MAPSCRIPT_ClearRunningFunctions();
    for (const auto& c : cases) {
        EXPECT_EQ(Error([&] { Load(c.bytes); }), "MAPSCRIPT_LoadState: Corrupt map script state!") << c.what;
        EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 0u) << c.what;
    }
    Load(good);
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
    // Without a script, no record fits.
    MAPSCRIPT_InstallMapScript(nullptr);
    EXPECT_EQ(Error([&] { Load(good); }), "MAPSCRIPT_LoadState: Corrupt map script state!");
}

TEST_F(MapScriptTest, TheFirstSampleMapRunsItsFunctionsThroughTheirWaits)
{
    std::ifstream in(TEST_SourceFolder() / "data/maps-src/E1L1.mapscript");
    std::ostringstream text;
    text << in.rdbuf();
    MakeFaces({1, 1, 2});
    // A grunt of the hall (tag 10) still stands.
    CMapObject* grunt = Spawn("Grunt");
    grunt->tag = 10;
    grunt->health = 40;
    Install(text.str());
    MAPSCRIPT_ExecuteOpenFunctions();
    EXPECT_EQ(MAP_GetNumSections(), 2u);
    EXPECT_EQ(MAP_GetFace(2)->shaderEffects, 16u);
    // The hall's section waits for its grunts, however long.
    for (int tick = 0; tick < 600; ++tick)
        MAPSCRIPT_Tick();
    EXPECT_FALSE(MAP_IsSectionComplete(0));
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
    // Health 0 counts as dead, and within 30 ticks the waiting function completes section 0 and
    // ends.
    grunt->health = 0;
    for (int tick = 0; tick < 30; ++tick)
        MAPSCRIPT_Tick();
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 0u);
    // The secret room's coin calls the second.
    Run("foundtreasure");
    MAPSCRIPT_Tick();
    EXPECT_TRUE(MAP_IsSectionComplete(1));

    // A door function waits, opens the door and holds until the door has
    // closed and gone.
    Install("void opendoor(string a, string b, string c, string d)\n{\n    allowskip(true);\n    delay(30);\n"
            "    SampleDoor(1, 112, 0, 0, 0);\n    delaytag(1);\n    completesection();\n}\n"
            "void open(void)\n{\n    setnumsections(1);\n}\n");
    MAPSCRIPT_ExecuteOpenFunctions();
    Run("opendoor");
    int ticks = 0;
    // The loop stops once no map function is running, with 1000 ticks as an upper bound. Objects
    // are ticked before the map script, so the door moves in the same tick.
    for (; ticks < 1000 && MAPSCRIPT_GetNumRunningFunctions(); ++ticks) {
        OBJECT_TickObjects();
        MAPSCRIPT_Tick();
        if (ticks == 100) {
            // At tick 100 the door action exists and has raised the face's first vertex above
            // W(60).
            ASSERT_NE(MAP_GetFace(0)->faceActionObject, nullptr);
            EXPECT_GT(MAP_GetVertex(MAP_GetFace(0)->vertexIndices[0])->y, W(60));
        }
    }
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_EQ(MAP_GetFace(0)->faceActionObject, nullptr);
    EXPECT_EQ(MAP_GetVertex(MAP_GetFace(0)->vertexIndices[0])->y, 0);
    EXPECT_GT(ticks, 400); // the wait, rising, three seconds open, closing
}

TEST_F(MapScriptTest, FusedRunsOfHeadersCountAndComputeAsTheHeadersDo)
{
    // A loop of locals and constants, the kind of code that runs as fused
    // steps, against the same sums here.
    Install("void f(int acc, int i, int x)\n{\n    i = 0;\n    acc = 0;\n    while (i < 60)\n    {\n"
            "        x = ((i + 7) * 3 - 5) / 2 % 11;\n        if (x < 4 || x > 8 || x == 6)\n"
            "            acc += x * 2 - i;\n        else\n            acc -= 1;\n        i++;\n    }\n}");
    // acc is the first local of function 0. The C++ loop below uses the same truncating division
    // and the same sign-keeping remainder to get the expected sum.
    Run("f");
    int32_t acc = 0;
    for (int32_t i = 0; i < 60; ++i) {
        const int32_t x = ((i + 7) * 3 - 5) / 2 % 11;
        acc += (x < 4 || x > 8 || x == 6) ? x * 2 - i : -1;
    }
    EXPECT_EQ(SCRIPTVALUE_GetWord(MAP_GetMapScriptState()->functionLocals[0][0]), acc);

    // Pairs of "push 1, add" run fused two headers at a time; the limit
    // falls at the same header either way.
    const struct {
        // Each case runs 1 + 2 * pairs + pops + 1 headers.
        int pairs, pops;
        bool looping;
    } cases[] = {{2046, 2, false}, {2046, 3, true}, {2047, 0, false}, {2047, 1, true}};
    // 2046 pairs with 2 pops give 4096 headers, which is allowed, while 3 pops give 4097, which
    // loops. 2047 pairs give 4096 headers with no pop and 4097 with one.
    for (const auto& c : cases) {
        MapCode code;
        code.h(MAPSCRIPT_OP_PUSH_INT).i32(0);
        for (int i = 0; i < c.pairs; ++i)
            code.h(MAPSCRIPT_OP_PUSH_INT).i32(1).h(MAPSCRIPT_OP_LOGICAL_OR + 11);
        code.repeat(MAPSCRIPT_OP_POP, c.pops).h(MAPSCRIPT_OP_RETURN);
        InstallCode(code);
        EXPECT_EQ(Error([] { Run("f"); }).empty(), !c.looping) << c.pairs << " " << c.pops;
    }
}
