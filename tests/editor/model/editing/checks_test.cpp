// The quick check before a save or a run, the full problem check with the
// user's answers scripted, and the script file for editing.
#include "core/timer.h"
#include "tests/editor/model/editing/editing_fixture.h"
#include "tests/support/test_support.h"

namespace {

class Checks : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        TIMER_SetTimer(new FixedTimer);
    }
    void TearDown() override
    {
        TIMER_SetTimer(nullptr);
        EditingTest::TearDown();
    }
    // A clock that does not move: every timing line reads 0.000.
    struct FixedTimer : CTimer {
        uint32_t GetTime() override { return 5000; }
    };

    static std::string QuickCheck(bool& problem, bool textures = false)
    {
        testing::internal::CaptureStdout();
        problem = MAP_CheckMap(textures);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Checks, ASoundMapPassesTheQuickCheckWithEveryTimingLine)
{
    AddFloor(0, 0);
    AddFace({{0, 0, 0}, {0, 64, 0}, {64, 0, 0}});
    AddThing("PlayerStart", 0, 0, 0);
    bool problem = true;
    EXPECT_EQ(QuickCheck(problem), "Checking for problems...\n"
                                   "Face checks completed in 0.000 seconds\n"
                                   "Vertex checks completed in 0.000 seconds\n"
                                   "Thing checks completed in 0.000 seconds\n"
                                   "Checked for problems in 0.000 seconds\n");
    EXPECT_FALSE(problem);
    // Without a resolved texture it passes, unless textures are required.
    EXPECT_FALSE(MAP_CheckMap(false));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(MAP_CheckMap(true));
    testing::internal::GetCapturedStdout();
}

// A map of one bad face (or a sound one and a stray vertex) and a player
// start; the quick check stops at the first stage that fails.
struct QuickCase {
    const char* what;
    std::vector<std::array<int, 3>> corners;
    bool strayVertex;
    bool playerStart;
    const char* output;
};

TEST_F(Checks, TheQuickCheckStopsAtTheFirstProblem)
{
    const std::vector<std::array<int, 3>> square = {{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}};
    const char* faces = "Checking for problems...\n";
    const char* vertices = "Checking for problems...\nFace checks completed in 0.000 seconds\n";
    const char* things = "Checking for problems...\nFace checks completed in 0.000 seconds\n"
                         "Vertex checks completed in 0.000 seconds\n";
    const QuickCase cases[] = {
        {"corners on a line", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, false, true, faces},
        {"off the plane", {{0, 0, 0}, {0, 0, 64}, {64, 8, 64}, {64, 0, 0}}, false, true, faces},
        {"not convex", {{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {20, 0, 40}, {64, 0, 0}}, false, true, faces},
        {"a doubled corner", {{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {0, 0, 64}}, false, true, faces},
        {"a stray vertex", square, true, true, vertices},
        {"no player start", square, false, false, things},
    };
    for (const QuickCase& c : cases) {
        MAP_ClearMap();
        AddFace(c.corners);
        if (c.strayVertex)
            AddVertex(500, 500, 500);
        if (c.playerStart)
            AddThing("PlayerStart", 0, 0, 0);
        bool problem = false;
        EXPECT_EQ(QuickCheck(problem), c.output) << c.what;
        EXPECT_TRUE(problem) << c.what;
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            EXPECT_FALSE(MAP_GetVertex(v)->stepFlag) << c.what;
    }
}

TEST_F(Checks, ScriptedAnswersLeadTheFullCheckToNoProblemsFound)
{
    const uint32_t bent = AddFace({{0, 0, 0}, {0, 0, 64}, {64, 8, 64}, {64, 0, 0}});
    const uint32_t doubled = AddFace({{0, 0, 100}, {0, 0, 164}, {64, 0, 164}, {64, 0, 100}, {64, 0, 164}});
    const uint32_t stray1 = AddVertex(500, 0, 0), stray2 = AddVertex(600, 0, 0);
    // Skip the bent face (Cancel), then skip each pair of doubled corners,
    // then remove both stray vertices.
    App().answers = {IDCANCEL, IDCANCEL, IDCANCEL, IDYES, IDYES};
    MAP_CheckForProblems(false);
    EXPECT_EQ(App().asked,
              (std::vector<std::string>{"Face 0's vertices are not all coplanar!", "Face 1 has two vertices at the same position!",
                                        "Face 1 has two vertices at the same position!",
                                        "Vertex 9 does not belong to any face! Remove automatically?",
                                        "Vertex 10 does not belong to any face! Remove automatically?",
                                        "No player start found!"}));
    EXPECT_EQ(MAP_GetVertex(stray1), nullptr);
    EXPECT_EQ(MAP_GetVertex(stray2), nullptr);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
    // With a player start and the faces mended, nothing is left to ask.
    AddThing("PlayerStart", 0, 0, 0);
    MAP_GetVertex(MAP_GetFace(bent)->vertices[2])->y = 0;
    MAP_DeleteVertex(MAP_GetFace(doubled)->vertices[4], false);
    MAP_UpdateFaceGeometry(MAP_GetFace(bent));
    MAP_UpdateFaceGeometry(MAP_GetFace(doubled));
    App().asked.clear();
    MAP_CheckForProblems(false);
    EXPECT_EQ(App().asked, std::vector<std::string>{"No problems found!"});
}

// A walk through the problems that skipped some does not end by calling the
// map sound: its last box counts the problems the user skipped, which are
// still there. Stray vertices removed on the spot are no longer there.
TEST_F(Checks, AWalkThatSkippedProblemsDoesNotEndInNoProblemsFound)
{
    const char* const doubled = "Face 0 has two vertices at the same position!";
    const struct {
        const char* what;
        std::vector<std::array<int, 3>> corners; // of face 0
        bool strayVertex;
        std::vector<int> answers;
        std::vector<std::string> asked;
    } cases[] = {
        // Every ordered pair of equal corners is a finding: each of the four
        // corners finds its first partner, and Cancel skips the rest of its
        // partners.
        {"a face collapsed to a point, each finding skipped",
         {{64, 0, 64}, {64, 0, 64}, {64, 0, 64}, {64, 0, 64}},
         false,
         {IDCANCEL, IDCANCEL, IDCANCEL, IDCANCEL, IDOK},
         {doubled, doubled, doubled, doubled,
          "No other problems found, but the 4 problems skipped are still in the map!"}},
        {"one corner dragged onto the next, both findings skipped",
         {{0, 0, 0}, {0, 0, 0}, {64, 0, 64}, {64, 0, 0}},
         false,
         {IDCANCEL, IDCANCEL, IDOK},
         {doubled, doubled, "No other problems found, but the 2 problems skipped are still in the map!"}},
        {"a bent face skipped",
         {{0, 0, 0}, {0, 0, 64}, {64, 8, 64}, {64, 0, 0}},
         false,
         {IDCANCEL, IDOK},
         {"Face 0's vertices are not all coplanar!",
          "No other problems found, but the problem skipped is still in the map!"}},
        {"a stray vertex removed",
         {{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}},
         true,
         {IDYES, IDOK},
         {"Vertex 4 does not belong to any face! Remove automatically?", "No problems found!"}},
    };
    for (const auto& c : cases) {
        MAP_ClearMap();
        AddThing("PlayerStart", 0, 0, 0);
        AddFace(c.corners);
        if (c.strayVertex)
            AddVertex(500, 0, 0);
        App().asked.clear();
        App().answers.assign(c.answers.begin(), c.answers.end());
        MAP_CheckForProblems(false);
        EXPECT_EQ(App().asked, c.asked) << c.what;
    }
}

TEST_F(Checks, GoingToAProblemSelectsItAndCentresTheViews)
{
    AddFloor(0, 0);
    const uint32_t bad = AddFace({{100, 0, 0}, {104, 0, 0}, {108, 0, 0}});
    MAP_GetFace(0)->selected = 1;
    App().answers = {IDOK};
    MAP_CheckForProblems(false);
    EXPECT_EQ(App().asked, std::vector<std::string>{"Face 1 has three vertices that form a line!"});
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
    EXPECT_TRUE(MAP_GetFace(bad)->selected);
    EXPECT_FALSE(MAP_GetFace(0)->selected);
    EXPECT_EQ(App().centred, (std::vector<std::array<int32_t, 3>>{{104, 0, 0}}));
    // No going to a stray vertex: it is selected and shown instead.
    MAP_ClearMap();
    AddFloor(0, 0);
    const uint32_t stray = AddVertex(-7, 3, 9);
    App().answers = {IDNO};
    App().centred.clear();
    MAP_CheckForProblems(false);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_VERTICES);
    EXPECT_TRUE(MAP_GetVertex(stray)->selected);
    EXPECT_TRUE(MAP_GetVertex(stray)->active);
    EXPECT_EQ(App().centred, (std::vector<std::array<int32_t, 3>>{{-7, 3, 9}}));
    EXPECT_FALSE(MAP_GetVertex(stray)->stepFlag);
}

TEST_F(Checks, TheTextureTestSparesHiddenUntaggedFacesAndOnlyRunsWhenAsked)
{
    AddThing("PlayerStart", 0, 0, 0);
    const uint32_t face = AddFloor(0, 0);
    MAP_GetFace(face)->props.flags = FACE_DONT_RENDER;
    MAP_CheckForProblems(true);
    EXPECT_EQ(App().asked, std::vector<std::string>{"No problems found!"});
    MAP_GetFace(face)->props.tag = 3;
    App().asked.clear();
    MAP_CheckForProblems(true);
    EXPECT_EQ(App().asked.front(), "Face 0 does not have a valid texture!");
    App().asked.clear();
    MAP_CheckForProblems(false);
    EXPECT_EQ(App().asked, std::vector<std::string>{"No problems found!"});
}

TEST_F(Checks, TheFullChecksCornerTestsLeaveTheClosingCornersAndTheFarSideOfTheLine)
{
    AddThing("PlayerStart", 0, 0, 0);
    // The reflex corner is the last vertex, or the first.
    AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {32, 0, 32}});
    AddFace({{32, 0, 132}, {0, 0, 100}, {0, 0, 164}, {64, 0, 164}});
    // A corner on the line through the first two but behind the first.
    AddFace({{0, 0, 300}, {2, 0, 300}, {-4, 0, 300}, {0, 0, 308}});
    MAP_CheckForProblems(false);
    EXPECT_EQ(App().asked, std::vector<std::string>{"No problems found!"});
}

TEST_F(Checks, TheScriptTemplateIs13CrlfLinesAndAScriptIsWrittenAsItIs)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "tempscript.txt").string();
    ASSERT_TRUE(MAP_CreateScriptTemplate(path.c_str()));
    const std::string text = TEST_ReadFile(path);
    const std::string banner = "//" + std::string(77, '=');
    EXPECT_EQ(text.substr(0, banner.size() + 2), banner + "\r\n");
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, 13u);
    EXPECT_NE(text.find("//\tQuarn Map Script\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n#include \"commondefines.h\"\r\n"), std::string::npos);
    const std::string last = "#include \"commondefines.h\"\r\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    MAP_GetScript() = {' '};
    ASSERT_TRUE(MAP_CreateScriptTemplate(path.c_str()));
    EXPECT_EQ(TEST_ReadFile(path), " ");
    // A folder that is not there: reported.
    EXPECT_FALSE(MAP_CreateScriptTemplate((folder.Path() / "none" / "x.txt").c_str()));
    EXPECT_EQ(Errors().size(), 1u);
}

} // namespace
