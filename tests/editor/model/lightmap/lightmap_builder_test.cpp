// The lightmap builder on small maps: rectangle sizes, the light of a
// texel (direct, spot cones, shadows, reflected light, ambient occlusion),
// the faces' rectangles and coordinates, the completion message and the
// refusal of an atlas that would be too large.
#include "editor/model/light_object.h"
#include "editor/model/lightmap/lightmap_builder.h"
#include "editor/model/lightmap/lightmap_internal.h"
#include "editor/model/lightmap_coordinates.h"
#include "editor/model/object.h"
#include "tests/editor/model/lightmap/lightmap_test_support.h"
#include "tests/editor/model/model_fixture.h"

#include <cmath>
#include <cstring>

namespace {

class LightmapBuild : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Plain texels: no blur, no occlusion, no shadows unless a test
        // asks for them.
        SETTINGS_SetLightMapBlur(0);
        SETTINGS_SetAmbientOcclusion(false);
        SETTINGS_SetDirectLightingShadows(false);
    }
    void TearDown() override
    {
        editor::LIGHTMAP_FreeLightMap();
        ModelTest::TearDown();
    }

    static CLightObject* AddLight(const char* type, float x, float y, float z, float radius, float intensity,
                                  int fade, float red = 1.0f, float green = 0.5f, float blue = 0.25f)
    {
        auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        light->position[0] = x;
        light->position[1] = y;
        light->position[2] = z;
        light->lightRadius = radius;
        light->intensity = intensity;
        light->fadeType = fade;
        light->red = red;
        light->green = green;
        light->blue = blue;
        light->CalcBoundingBox();
        return light;
    }

    // A face of no colour of its own.
    static EditorFace* Dark(uint32_t slot)
    {
        EditorFace* face = MAP_GetFace(slot);
        face->props.ambientColor = 0xFF000000;
        return face;
    }

    static bool Build(unsigned workers = 1)
    {
        uint32_t milliseconds = 0;
        testing::internal::CaptureStdout();
        const bool built = editor::LIGHTMAP_BuildLightMapOn(workers, milliseconds);
        testing::internal::GetCapturedStdout();
        return built;
    }

    static int Width(const EditorFace& face) { return face.lightmapRect[2] - face.lightmapRect[0]; }
    static int Height(const EditorFace& face) { return face.lightmapRect[1] - face.lightmapRect[3]; }

    // Red, green and blue of a texel of the face's inner rectangle.
    static std::vector<int> Rgb(const EditorFace& face, uint32_t i, uint32_t j)
    {
        const uint8_t* texel = LIGHTMAPTEST_FaceTexel(face, i, j);
        return {texel[2], texel[1], texel[0]};
    }
};

} // namespace

TEST_F(LightmapBuild, FacesThatShowNoLightOfTheirOwnGetThreeByThreeOfTheirBaseColour)
{
    SETTINGS_SetLightMapBlur(1); // a blur keeps a plain colour as it is
    struct Case {
        const char* what;
        bool occlusion; // the AmbientOcclusion setting
        bool light;     // a light near the face
        void (*change)(EditorFace&);
    } cases[] = {
        {"no light, no occlusion", false, false, [](EditorFace&) {}},
        {"no light, and no occlusion for the face", true, false,
         [](EditorFace& f) { f.props.flags |= FACE_NO_AMBIENT_OCCLUSION; }},
        {"a face tag", true, true, [](EditorFace& f) { f.props.tag = 5; }},
        {"don't lightmap", true, true, [](EditorFace& f) { f.props.flags |= FACE_DONT_LIGHTMAP; }},
        {"don't render", true, true, [](EditorFace& f) { f.props.flags |= FACE_DONT_RENDER; }},
    };
    for (const Case& c : cases) {
        MAP_ClearMap();
        SETTINGS_SetAmbientOcclusion(c.occlusion);
        EditorFace* face = MAP_GetFace(AddFace({{0, 0, 0}, {0, 0, 256}, {256, 0, 256}, {256, 0, 0}}));
        face->props.ambientColor = 0xFF804020;
        face->props.light = 200;
        c.change(*face);
        if (c.light)
            AddLight("LightObject", 128, 64, 128, 500, 1, 0);
        ASSERT_TRUE(Build()) << c.what;
        EXPECT_EQ(Width(*face), 3) << c.what;
        EXPECT_EQ(Height(*face), 3) << c.what;
        // trunc(255 x colour x light / 65025) per channel, on all nine texels.
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 3; ++x) {
                const uint8_t* texel = LIGHTMAPTEST_Texel(uint32_t(face->lightmapRect[0]) + x,
                                                          uint32_t(face->lightmapRect[3]) + y);
                EXPECT_EQ((std::vector<int>{texel[2], texel[1], texel[0]}), (std::vector<int>{100, 50, 25}))
                    << c.what << " at " << x << ", " << y;
            }
    }
}

TEST_F(LightmapBuild, AFaceWithoutANormalKeepsItsBaseColour)
{
    // Its corners on one line: no plane, nothing to divide by.
    EditorFace* line = MAP_GetFace(AddFace({{0, 0, 0}, {64, 0, 0}, {128, 0, 0}}));
    ASSERT_EQ(line->fixedNormal[0] | line->fixedNormal[1] | line->fixedNormal[2], 0);
    line->props.light = 255;
    AddLight("LightObject", 64, 0, 0, 500, 1, 0);
    SETTINGS_SetAmbientOcclusion(true);
    ASSERT_TRUE(Build());
    EXPECT_EQ(Width(*line), 3);
    EXPECT_EQ(Height(*line), 3);
    EXPECT_EQ(Rgb(*line, 0, 0), (std::vector<int>{255, 255, 255}));
}

TEST_F(LightmapBuild, RectanglesFollowTheFacesExtentsAtEachResolution)
{
    struct Case {
        const char* what;
        int resolution;
        std::initializer_list<std::initializer_list<int>> corners;
        int width, height;
    } cases[] = {
        {"a floor: x across, z down", 2, {{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}}, 10, 6},
        {"a wall facing z: x across, y down", 2, {{0, 0, 0}, {0, 96, 0}, {256, 96, 0}, {256, 0, 0}}, 10, 5},
        {"a wall facing x: z across, y down", 2, {{0, 0, 0}, {0, 0, 256}, {0, 96, 256}, {0, 96, 0}}, 10, 5},
        {"one texel per 128 units, at least 3", 0, {{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}}, 4, 3},
        {"resolution 6 halves each extent", 6, {{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}}, 130, 66},
        {"resolution 7 takes whole units", 7, {{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}}, 258, 130},
        {"any other resolution too", -1, {{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}}, 258, 130},
        {"a slope ties to y", 2, {{0, 0, 0}, {0, 64, 64}, {128, 64, 64}, {128, 0, 0}}, 6, 4},
    };
    for (const Case& c : cases) {
        MAP_ClearMap();
        SETTINGS_SetLightMapResolution(c.resolution);
        const EditorFace* face = MAP_GetFace(AddFace(c.corners));
        AddLight("LightObject", 10, 10, 10, 1000, 1, 0);
        ASSERT_TRUE(Build()) << c.what;
        EXPECT_EQ(Width(*face), c.width) << c.what;
        EXPECT_EQ(Height(*face), c.height) << c.what;
    }
}

TEST_F(LightmapBuild, DirectLightFollowsTheFade)
{
    // A floor from 0 to 64 at two units a texel: texel (15, 15) lies at
    // (31, 0, 31), 30 units under a light at (31, 30, 31).
    SETTINGS_SetLightMapResolution(6);
    struct Case {
        const char* what;
        float x; // of the light
        float intensity, radius;
        int fade;
        bool reflected; // the ReflectedLighting setting
        std::vector<int> rgb;
    } cases[] = {
        {"no fade", 31, 0.8f, 60, 0, false, {204, 102, 51}},
        {"linear", 31, 1, 60, 1, false, {127, 63, 31}},
        {"quadratic", 31, 1, 60, 2, false, {63, 31, 15}},
        {"three quarters beside reflected light", 31, 0.8f, 60, 0, true, {153, 76, 38}},
        {"right at the radius", 31, 1, 30, 0, false, {255, 127, 63}},
        {"out of reach", 51, 1, 30, 0, false, {0, 0, 0}},
        {"a negative intensity darkens to black", 31, -1, 60, 0, false, {0, 0, 0}},
        {"an intensity that is not a number is black", 31, NAN, 60, 0, false, {0, 0, 0}},
        {"an unknown fade adds nothing", 31, 1, 60, 3, false, {0, 0, 0}},
        {"behind the face", 31, 1, -60, 0, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MAP_ClearMap();
        SETTINGS_SetReflectedLighting(c.reflected);
        const EditorFace* floor = Dark(AddFloor(0, 0));
        if (c.radius < 0)
            AddLight("LightObject", c.x, -30, 31, -c.radius, c.intensity, c.fade);
        else
            AddLight("LightObject", c.x, 30, 31, c.radius, c.intensity, c.fade);
        ASSERT_TRUE(Build()) << c.what;
        ASSERT_EQ(Width(*floor), 34) << c.what;
        EXPECT_EQ(Rgb(*floor, 15, 15), c.rgb) << c.what;
    }
}

TEST_F(LightmapBuild, ATexelFullInEveryChannelTakesNoFurtherLight)
{
    SETTINGS_SetLightMapResolution(6);
    const EditorFace* floor = Dark(AddFloor(0, 0));
    AddLight("LightObject", 31, 30, 31, 60, 2, 0, 1, 1, 1);
    // Were it added, this light would make the texel black.
    AddLight("LightObject", 31, 30, 31, 60, NAN, 0, 1, 1, 1);
    ASSERT_TRUE(Build());
    ASSERT_EQ(floor->lights.size(), 2u);
    EXPECT_EQ(Rgb(*floor, 15, 15), (std::vector<int>{255, 255, 255}));
}

TEST_F(LightmapBuild, ASpotLightLightsItsConeFullyInsideAndFadingToItsEdge)
{
    // A floor from -256 to 256 at eight units a texel; the spot hangs 100
    // units above texel (32, 32) and points down, cones 20 and 40 degrees.
    SETTINGS_SetLightMapResolution(4);
    const EditorFace* floor = Dark(AddFace({{-256, 0, -256}, {-256, 0, 256}, {256, 0, 256}, {256, 0, -256}}));
    auto* spot = dynamic_cast<CSpotLight*>(AddLight("SpotLight", 4, 100, 4, 1000, 1, 0, 1, 1, 1));
    spot->inner = 20;
    spot->outer = 40;
    spot->SetPitch(uint32_t(-90 * int64_t(ANGLE_UNITS_PER_DEGREE)));
    ASSERT_TRUE(Build());
    const auto red = [&](uint32_t k) { return Rgb(*floor, 32 + k, 32)[0]; };
    EXPECT_EQ(red(0), 255);                                              // under it
    EXPECT_EQ(red(4), int(255 * std::cos(std::atan(0.32))));             // 17.7 degrees: inside the inner cone
    EXPECT_GT(red(7), 0);                                                // 29.2 degrees: between the cones,
    EXPECT_LT(red(7), int(255 * std::cos(std::atan(0.56))));             // dimmer than the angle alone makes it
    EXPECT_EQ(red(11), 0);                                               // 41.3 degrees: outside
    EXPECT_EQ(red(30), 0);
}

TEST_F(LightmapBuild, FacesBetweenALightAndATexelShadowIt)
{
    SETTINGS_SetLightMapResolution(6);
    const EditorFace* floor = Dark(AddFloor(0, 0));
    // A small roof over texels near (16, 16), under the light.
    EditorFace* roof = MAP_GetFace(AddFace({{8, 20, 8}, {24, 20, 8}, {24, 20, 24}, {8, 20, 24}}));
    AddLight("LightObject", 16, 40, 16, 200, 2, 0, 1, 1, 1);
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*floor, 8, 8)[0], 255); // lit without shadows

    SETTINGS_SetDirectLightingShadows(true);
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*floor, 8, 8)[0], 0);   // under the roof: (17, 0, 17)
    EXPECT_GT(Rgb(*floor, 28, 8)[0], 0); // beside its shadow: (57, 0, 17)

    roof->props.flags |= FACE_LIGHT_CROSS;
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*floor, 8, 8)[0], 255);
}

TEST_F(LightmapBuild, LightReflectsOffAFaceOntoAnother)
{
    // A floor and a wall at x = 0 looking at the room; the light stands in
    // the room. Direct light off: only what the floor reflects reaches the
    // wall.
    SETTINGS_SetDirectLighting(false);
    SETTINGS_SetReflectedLighting(true);
    SETTINGS_SetLightMapResolution(4);
    EditorFace* floor = Dark(AddFace({{0, 0, 0}, {0, 0, 128}, {128, 0, 128}, {128, 0, 0}}));
    const EditorFace* wall = Dark(AddFace({{0, 0, 0}, {0, 128, 0}, {0, 128, 128}, {0, 0, 128}}));
    ASSERT_EQ(wall->fixedNormal[0], 0x10000);
    AddLight("LightObject", 64, 32, 64, 500, 1, 0, 1, 1, 1);
    ASSERT_TRUE(Build());
    // Texel (7, 3) of the wall lies at (0, 28, 60): about half the light
    // arrives, bent twice.
    const int reflected = Rgb(*wall, 7, 3)[0];
    EXPECT_GT(reflected, 64);
    EXPECT_LT(reflected, 192);
    // And the wall reflects it onto the floor beside it.
    EXPECT_GT(Rgb(*floor, 0, 7)[0], 0);

    floor->props.flags |= FACE_DONT_REFLECT_LIGHT;
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*wall, 7, 3)[0], 0);
}

TEST_F(LightmapBuild, ReflectedLightWithNothingLeftOfTheRadiusAddsNothing)
{
    struct Case {
        const char* what;
        int fade;
        float d1, d2;
        float strength;
    } cases[] = {
        {"no fade", 0, 40, 30, 1 - 30.0f / 60},
        {"no fade, reaching R at the radius", 0, 100, 0, 0},
        {"no fade, past the radius", 0, 120, 0, 0},
        {"linear", 1, 40, 30, 0.3f},
        {"quadratic", 2, 40, 30, 0.09f},
        {"unknown", 7, 40, 30, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(lightmap_ReflectionStrength(c.fade, 1, 100, c.d1, c.d2), c.strength) << c.what;
}

TEST_F(LightmapBuild, AmbientOcclusionDarkensTexelsWithFacesClose)
{
    // Full white texels; a ceiling 8 units over the floor blocks the four
    // steep rays of sixteen units and none of the four shallow ones:
    // ((8 - 4) x 0.125)^2 = 0.25.
    SETTINGS_SetAmbientOcclusion(true);
    SETTINGS_SetLightMapResolution(4);
    struct Case {
        const char* what;
        float intensity;
        bool covered;
        int red;
    } cases[] = {
        {"open floor", 1, false, 255},
        {"under a low ceiling", 1, true, 63},
        {"under a low ceiling, intensity 2", 2, true, 127},
        {"under a low ceiling, intensity 5 holds at 1", 5, true, 255},
    };
    for (const Case& c : cases) {
        MAP_ClearMap();
        SETTINGS_SetAmbientOcclusionIntensity(c.intensity);
        EditorFace* floor = MAP_GetFace(AddFace({{0, 0, 0}, {0, 0, 128}, {128, 0, 128}, {128, 0, 0}}));
        floor->props.light = 255;
        if (c.covered)
            AddFace({{-64, 8, -64}, {192, 8, -64}, {192, 8, 192}, {-64, 8, 192}});
        ASSERT_TRUE(Build()) << c.what;
        EXPECT_EQ(Rgb(*floor, 8, 8)[0], c.red) << c.what;
    }
    // Two walls 8 units apart: the rays turn with the face.
    MAP_ClearMap();
    SETTINGS_SetAmbientOcclusionIntensity(1);
    EditorFace* wall = MAP_GetFace(AddFace({{0, 0, 0}, {0, 128, 0}, {0, 128, 128}, {0, 0, 128}}));
    wall->props.light = 255;
    AddFace({{8, -64, -64}, {8, 192, -64}, {8, 192, 192}, {8, -64, 192}});
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*wall, 8, 8)[0], 63);
    // A face without occlusion keeps its colour.
    wall->props.flags |= FACE_NO_AMBIENT_OCCLUSION;
    ASSERT_TRUE(Build());
    EXPECT_EQ(Rgb(*wall, 0, 0)[0], 255);
}

TEST_F(LightmapBuild, FacesKeepTheirRectanglesAndVerticesTheirCoordinates)
{
    SETTINGS_SetLightMapResolution(4);
    std::vector<uint32_t> faces;
    for (int i = 0; i < 20; ++i)
        faces.push_back(AddFace({{i * 100, 0, 0}, {i * 100, 0, 8 * i + 8}, {i * 100 + 16 * i + 16, 0, 8 * i + 8},
                                 {i * 100 + 16 * i + 16, 0, 0}}));
    AddLight("LightObject", 0, 50, 0, 5000, 1, 0);
    ASSERT_TRUE(Build());
    const uint32_t W = editor::LIGHTMAP_GetWidth(), H = editor::LIGHTMAP_GetHeight();
    ASSERT_GT(W, 0u);
    for (size_t a = 0; a < faces.size(); ++a) {
        const EditorFace& face = *MAP_GetFace(faces[a]);
        const int32_t* r = face.lightmapRect; // left, the row past the last, right, the first row
        EXPECT_TRUE(r[0] >= 0 && r[2] <= int32_t(W) && r[3] >= 0 && r[1] <= int32_t(H)) << a;
        for (size_t b = a + 1; b < faces.size(); ++b) {
            const int32_t* o = MAP_GetFace(faces[b])->lightmapRect;
            EXPECT_TRUE(r[2] <= o[0] || o[2] <= r[0] || r[1] <= o[3] || o[1] <= r[3]) << a << " and " << b;
        }
        // The corner at the lowest x and highest z maps to the rectangle's
        // first inner texel column and its last inner row, counted from
        // the image's bottom.
        const EditorVertex& corner = *MAP_GetVertex(face.vertices[1]);
        EXPECT_FLOAT_EQ(corner.values[2], float(r[0] + 1) / float(W)) << a;
        EXPECT_FLOAT_EQ(corner.values[3], float(int32_t(H) - r[1] + 1) / float(H)) << a;
    }
}

TEST(LightmapCoordinates, ARectangleMapsAsTheGameMapsIt)
{
    // A 10 x 6 rectangle at the atlas's first row in a 64 x 64 atlas, kept
    // as left 0, past-last row 6, right 10, first row 0: u from 1/64 to
    // 9/64 and v from 59/64 to 63/64.
    const float floor[3] = {0, 1, 0};
    const int16_t box[6] = {0, 0, 0, 64, 0, 64};
    const int32_t rect[4] = {0, 6, 10, 0};
    const int16_t low[3] = {0, 0, 64}, high[3] = {64, 0, 0};
    float u, v;
    ASSERT_TRUE(LIGHTMAP_PointCoordinates(floor, box, rect, 64, 64, low, u, v));
    EXPECT_FLOAT_EQ(u, 1.0f / 64);
    EXPECT_FLOAT_EQ(v, 59.0f / 64);
    ASSERT_TRUE(LIGHTMAP_PointCoordinates(floor, box, rect, 64, 64, high, u, v));
    EXPECT_FLOAT_EQ(u, 9.0f / 64);
    EXPECT_FLOAT_EQ(v, 63.0f / 64);
}

TEST_F(LightmapBuild, AnAtlasBeyond8192TexelsASideIsRefusedAndTheOldImageKept)
{
    SETTINGS_SetLightMapResolution(7);
    const uint8_t old[] = {'o', 'l', 'd'};
    struct Case {
        const char* what;
        int faces;
        int side;
    } cases[] = {
        {"one face wider than the atlas", 1, 16000},
        {"faces that together need more", 3, 6000},
    };
    for (const Case& c : cases) {
        MAP_ClearMap();
        ERROR_ClearErrors();
        editor::LIGHTMAP_SetLightMap(old, sizeof(old));
        for (int i = 0; i < c.faces; ++i)
            AddFace({{-c.side / 2, 10 * i, -c.side / 2},
                     {-c.side / 2, 10 * i, c.side / 2},
                     {c.side / 2, 10 * i, c.side / 2},
                     {c.side / 2, 10 * i, -c.side / 2}});
        AddLight("LightObject", 0, 5, 0, 100, 1, 0);
        AddLight("DynamicLight", 0, 5, 0, 100, 1, 0);
        EXPECT_FALSE(Build()) << c.what;
        ASSERT_EQ(ERROR_GetNumErrors(), 1u) << c.what;
        EXPECT_STREQ(ERROR_GetError(0), "LIGHTMAP_BuildLightMap: The lightmap would be larger than 8192 x 8192 texels! "
                                        "Choose a lower resolution.");
        EXPECT_EQ(editor::LIGHTMAP_GetSize(), sizeof(old)) << c.what;
        // The faces are lit as the editor shows them again, dynamic lights
        // included.
        EXPECT_EQ(MAP_GetFace(0)->lights.size(), 2u) << c.what;
    }
}

TEST_F(LightmapBuild, TheCompletionTextGivesHoursMinutesAndSeconds)
{
    struct Case {
        uint32_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "Lightmap successfully built in: 00:00:00"},
        {1, "Lightmap successfully built in:  00:00:00"},
        {59999, "Lightmap successfully built in:  00:00:59"},
        {3723004, "Lightmap successfully built in:  01:02:03"},
        {4294967295u, "Lightmap successfully built in:  1193:02:47"},
    };
    for (const Case& c : cases) {
        char text[64];
        editor::LIGHTMAP_FormatBuildTime(c.milliseconds, text);
        EXPECT_STREQ(text, c.text) << c.milliseconds;
    }
}

TEST_F(LightmapBuild, TheBuildReportsOnTheConsoleAndInABox)
{
    static std::vector<std::string> boxes;
    boxes.clear();
    EditorHooks hooks{};
    hooks.messageBox = [](const char* text, const char* caption, unsigned flags) {
        boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
        return 1;
    };
    EDITOR_SetHooks(hooks);
    AddFloor(0, 0);
    // Without the editor's timer the build takes no time.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(editor::LIGHTMAP_BuildLightMap());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Building octree...\n"), std::string::npos);
    EXPECT_NE(console.find("Light map constructed in 0.000 seconds\n"), std::string::npos);
    EXPECT_EQ(boxes, std::vector<std::string>{"QuarnEd|Lightmap successfully built in: 00:00:00|64"});
}
