// The light pages' values: what a page shows for several lights and what it
// sets on all of them.
#include "editor/model/editing/light_pages.h"
#include "editor/model/light_object.h"
#include "tests/editor/model/editing/editing_fixture.h"

namespace {

class LightPages : public EditingTest {
protected:
    // Sets the radius before recalculating the box so the box follows it, then selects the light
    // so the pages include it.
    template <class T> static T* Light(const char* type, float radius)
    {
        T* light = dynamic_cast<T*>(AddThing(type, 0, 0, 0));
        light->lightRadius = radius;
        light->CalcBoundingBox();
        light->selected = 1;
        return light;
    }
};

TEST_F(LightPages, IntensityPlusPlusAndMinusMinusChangeEachLightsOwn)
{
    // The DynamicLight is edited by the light page together with the two LightObjects.
    CLightObject* lights[3] = {Light<CLightObject>("LightObject", 10), Light<CLightObject>("LightObject", 10),
                               Light<CLightObject>("DynamicLight", 10)};
    const float start[3] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
        lights[i]->intensity = start[i];
    // The cases run in order on the same lights, each starting where the last one left them: ++
    // adds to each light's own value, -- subtracts, a bare number sets them all, and an empty
    // field keeps 0.5.
    const struct {
        const char* typed;
        float expected[3];
    } cases[] = {
        {"++0.5", {1.5f, 2.5f, 3.5f}},
        {"--0.5", {1.0f, 2.0f, 3.0f}},
        {"0.5", {0.5f, 0.5f, 0.5f}},
        {"", {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        LightPageFields typed;
        typed.intensity = c.typed;
        LIGHTPAGE_Apply(LIGHTFAMILY_LIGHT, typed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lights[i]->intensity, c.expected[i]) << c.typed << " " << i;
    }
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    // On the spot light page the text is always read as a number.
    CSpotLight* spot = Light<CSpotLight>("SpotLight", 10);
    spot->intensity = 2.0f;
    LightPageFields typed;
    typed.intensity = "++1";
    LIGHTPAGE_Apply(LIGHTFAMILY_SPOT, typed);
    // "++1" read as a number gives 0.
    EXPECT_EQ(spot->intensity, 0.0f);
}

TEST_F(LightPages, DifferingValuesShowEmptyAndAreKeptByAnEmptyField)
{
    CLightObject* a = Light<CLightObject>("LightObject", 100);
    CLightObject* b = Light<CLightObject>("LightObject", 250);
    b->fadeType = 2;
    // Radius 100 against 250 differs and shows empty; fade differs and shows −1.
    LightPageFields shown = LIGHTPAGE_Gather(LIGHTFAMILY_LIGHT);
    EXPECT_EQ(shown.radius, "");
    EXPECT_EQ(shown.red, "1.0000");
    EXPECT_EQ(shown.intensity, "0.0000");
    EXPECT_EQ(shown.fade, -1);
    // Applying the gathered fields unchanged keeps each light's own radius and fade.
    LIGHTPAGE_Apply(LIGHTFAMILY_LIGHT, shown);
    EXPECT_EQ(a->lightRadius, 100.0f);
    EXPECT_EQ(b->lightRadius, 250.0f);
    EXPECT_EQ(b->fadeType, 2);
    // A new radius gives the light its new box; the highlighted light counts
    // when it is not selected.
    a->selected = 0;
    // Highlighted but unselected, a is edited; b is neither, so it is not.
    MAP_SetHighlightedThing(a);
    b->selected = 0;
    shown.radius = "64";
    shown.fade = 1;
    LIGHTPAGE_Apply(LIGHTFAMILY_LIGHT, shown);
    EXPECT_EQ(a->lightRadius, 64.0f);
    // The new radius makes the box's fourth entry 64 × 65536 = 4194304.
    EXPECT_EQ(a->GetBoundingBox()[3], 64 * 65536);
    EXPECT_EQ(a->fadeType, 1);
    EXPECT_EQ(b->lightRadius, 250.0f);
    // Radius is shown with two decimals, intensity and colour with four.
    EXPECT_EQ(LIGHTPAGE_Gather(LIGHTFAMILY_LIGHT).radius, "64.00");
}

TEST_F(LightPages, AnglesRecomputeTheConeAndScriptsKeepTheirFieldsSize)
{
    CDynamicSpotLight* a = Light<CDynamicSpotLight>("DynamicSpotLight", 10);
    CDynamicSpotLight* b = Light<CDynamicSpotLight>("DynamicSpotLight", 10);
    strcpy(a->script.text, "flicker");
    LightPageFields shown = LIGHTPAGE_Gather(LIGHTFAMILY_DYNAMIC_SPOT);
    // The scripts differ, "flicker" against b's own, so the page shows "<various>".
    EXPECT_EQ(shown.script, "<various>");
    EXPECT_EQ(shown.inner, "0.00");
    shown.outer = "30";
    LIGHTPAGE_Apply(LIGHTFAMILY_DYNAMIC_SPOT, shown);
    EXPECT_STREQ(a->script.text, "flicker"); // "<various>" keeps each one's
    EXPECT_EQ(b->outer, 30.0f);
    // A new outer angle gives b a nonzero y in its cone offset.
    EXPECT_NE(b->coneOffset[1], 0.0f);
    // A script of 300 characters keeps 259 and its terminator.
    shown.script = std::string(300, 'x');
    LIGHTPAGE_Apply(LIGHTFAMILY_DYNAMIC_SPOT, shown);
    EXPECT_EQ(strlen(b->script.text), 259u);
    EXPECT_EQ(LIGHTPAGE_Gather(LIGHTFAMILY_DYNAMIC_SPOT).script, std::string(259, 'x'));
    // A plain light is not of the family.
    Light<CLightObject>("LightObject", 10)->intensity = 9.0f;
    // The light family takes the two dynamic spot lights and the plain light, while the dynamic
    // spot family takes only the two.
    EXPECT_EQ(LIGHTPAGE_Edited(LIGHTFAMILY_DYNAMIC_SPOT).size(), 2u);
    EXPECT_EQ(LIGHTPAGE_Edited(LIGHTFAMILY_LIGHT).size(), 3u);
}

TEST_F(LightPages, ApplyingRelightsTheFaces)
{
    const uint32_t face = AddFloor(-32, -32);
    CLightObject* light = Light<CLightObject>("LightObject", 0);
    light->SetPosition(0, 20, 0);
    // A radius of 0 reaches no face.
    MAP_RelightFaces(false);
    EXPECT_TRUE(MAP_GetFace(face)->lights.empty());
    LightPageFields typed;
    typed.radius = "32";
    // Applying relights the faces, so the floor now lists this light.
    LIGHTPAGE_Apply(LIGHTFAMILY_LIGHT, typed);
    ASSERT_EQ(MAP_GetFace(face)->lights.size(), 1u);
    EXPECT_EQ(MAP_GetFace(face)->lights[0].light, light);
}

} // namespace
