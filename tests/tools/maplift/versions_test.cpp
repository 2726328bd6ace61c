// Every older format version, converted and read back: the converted file
// through the current format's reader field by field, and through the
// editor's map reader with its object records.
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"
#include "tests/tools/maplift/old_map_writer.h"
#include "tools/maplift/old_map.h"

#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace {

// Compares every field of the map information. Text fields use EXPECT_STREQ, so they are compared
// by content, not by address.
void ExpectInfo(const MapInfo& got, const MapInfo& want)
{
    EXPECT_STREQ(got.name, want.name);
    EXPECT_STREQ(got.storyboard, want.storyboard);
    EXPECT_STREQ(got.skybox, want.skybox);
    EXPECT_STREQ(got.nextMap, want.nextMap);
    EXPECT_EQ(got.parTime, want.parTime);
    EXPECT_EQ(got.parScore, want.parScore);
    EXPECT_EQ(got.quickPlayOrder, want.quickPlayOrder);
    EXPECT_STREQ(got.author, want.author);
    EXPECT_STREQ(got.description, want.description);
    EXPECT_STREQ(got.music, want.music);
    EXPECT_STREQ(got.bossMusic, want.bossMusic);
    EXPECT_STREQ(got.ambientSound, want.ambientSound);
    EXPECT_EQ(got.ambientVolume, want.ambientVolume);
    EXPECT_EQ(got.fogEnabled, want.fogEnabled);
    EXPECT_EQ(got.fogColor, want.fogColor);
    EXPECT_EQ(got.fogStart, want.fogStart);
    EXPECT_EQ(got.fogEnd, want.fogEnd);
    EXPECT_EQ(got.flags, want.flags);
}

// Compares every face property, including all five action arguments by content.
void ExpectFace(const FaceProperties& got, const FaceProperties& want)
{
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_STREQ(got.texture, want.texture);
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.scaleX, want.scaleX);
    EXPECT_EQ(got.scaleY, want.scaleY);
    EXPECT_EQ(got.offsetX, want.offsetX);
    EXPECT_EQ(got.offsetY, want.offsetY);
    EXPECT_EQ(got.flipX, want.flipX);
    EXPECT_EQ(got.flipY, want.flipY);
    EXPECT_EQ(got.texturePlane, want.texturePlane);
    EXPECT_EQ(got.light, want.light);
    EXPECT_EQ(got.ambientColor, want.ambientColor);
    EXPECT_EQ(got.friction, want.friction);
    EXPECT_EQ(got.surfaceValue, want.surfaceValue);
    EXPECT_STREQ(got.action, want.action);
    EXPECT_EQ(got.activation, want.activation);
    EXPECT_EQ(got.activatedBy, want.activatedBy);
    EXPECT_EQ(got.tag, want.tag);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(got.args[i], want.args[i]) << "argument " << i;
    EXPECT_EQ(got.shaderEffects, want.shaderEffects);
    EXPECT_EQ(got.fogColor, want.fogColor);
    EXPECT_EQ(got.fogStart, want.fogStart);
    EXPECT_EQ(got.fogEnd, want.fogEnd);
}

// The whole image, field by field.
void ExpectMap(const MapFileData& got, const MapFileData& want)
{
    // Each ASSERT on a count returns from ExpectMap on a mismatch, so the loops after it never
    // index past the shorter vector.
    ExpectInfo(got.info, want.info);
    ASSERT_EQ(got.vertices.size(), want.vertices.size());
    for (size_t i = 0; i < got.vertices.size(); ++i) {
        // Every failure inside this loop body carries the vertex index.
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_EQ(got.vertices[i].x, want.vertices[i].x);
        EXPECT_EQ(got.vertices[i].y, want.vertices[i].y);
        EXPECT_EQ(got.vertices[i].z, want.vertices[i].z);
        // The four extra values of each vertex are compared one by one, so a failure names the
        // component.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got.vertices[i].values[c], want.vertices[i].values[c]) << "component " << c;
    }
    ASSERT_EQ(got.faces.size(), want.faces.size());
    for (size_t i = 0; i < got.faces.size(); ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        EXPECT_EQ(got.faces[i].vertices, want.faces[i].vertices);
        ExpectFace(got.faces[i].props, want.faces[i].props);
    }
    ASSERT_EQ(got.zones.size(), want.zones.size());
    for (size_t i = 0; i < got.zones.size(); ++i) {
        EXPECT_EQ(got.zones[i].faces, want.zones[i].faces) << "zone " << i;
        EXPECT_EQ(got.zones[i].type, want.zones[i].type) << "zone " << i;
        EXPECT_EQ(got.zones[i].tag, want.zones[i].tag) << "zone " << i;
    }
    ASSERT_EQ(got.groups.size(), want.groups.size());
    for (size_t i = 0; i < got.groups.size(); ++i)
        EXPECT_EQ(got.groups[i].faces, want.groups[i].faces) << "group " << i;
    ASSERT_EQ(got.things.size(), want.things.size());
    for (size_t i = 0; i < got.things.size(); ++i) {
        EXPECT_STREQ(got.things[i].type, want.things[i].type) << "thing " << i;
        // Records are compared whole with ==, so a failure names only the thing's index and type.
        EXPECT_TRUE(got.things[i].record == want.things[i].record) << "thing " << i << " " << want.things[i].type;
    }
    // Script, octree and lightmap are compared whole.
    EXPECT_TRUE(got.script == want.script);
    EXPECT_TRUE(got.octree == want.octree);
    EXPECT_TRUE(got.lightmap == want.lightmap);
}

// Reads the fixture with the converter's readers and writes it with the map
// writer, as the program does; answers the output's path.
fs::path Convert(const TempFolder& folder, const OldMap& map)
{
    const std::string bytes = OLDMAP_Write(map);
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    // Reads the written fixture with the converter's reader; "old.map" is only the name used in
    // messages.
    const MapLoadResult result = MAP_ReadOldMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                "old.map", data, message);
    // EXPECT rather than ASSERT: a failed read still leads to a save and a returned path, and the
    // caller's checks then fail.
    EXPECT_EQ(result, MapLoadResult::Read) << message;
    // The same "-CONVERTED" suffix the program gives its outputs.
    const fs::path output = folder.Path() / "old.map-CONVERTED";
    EXPECT_TRUE(MAPFILE_Save(output.c_str(), data, "test", message)) << message;
    return output;
}

// The editor's loaded objects that are map things, in the order the object list holds them; other
// objects are skipped. The version test indexes things by this order.
std::vector<CMapObject*> LoadedThings()
{
    std::vector<CMapObject*> things;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i)))
            things.push_back(thing);
    return things;
}

// Checks the fields every thing has. The five properties must read as argPrefix followed by a
// digit: 'p' gives "p0" to "p4".
void ExpectCommon(const CMapObject* thing, const float (&position)[3], uint32_t yaw, uint32_t pitch, uint32_t flags,
                  const char* action, uint8_t activation, uint16_t tag, char argPrefix)
{
    // Every failure in this call names the thing's type.
    SCOPED_TRACE(thing->typeName);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(thing->position[axis], position[axis]);
    EXPECT_EQ(thing->yaw, yaw);
    EXPECT_EQ(thing->pitch, pitch);
    EXPECT_EQ(thing->placementFlags, flags);
    EXPECT_STREQ(thing->action, action);
    EXPECT_EQ(thing->activation, activation);
    EXPECT_EQ(thing->tag, tag);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(thing->properties[i], std::string(1, argPrefix) + char('0' + i));
}

void ExpectLight(const CLightObject* light)
{
    // This ASSERT returns from ExpectLight only, not from the calling test.
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->red, 0.5f);
    EXPECT_EQ(light->green, 0.25f);
    EXPECT_EQ(light->blue, 1.0f);
    EXPECT_EQ(light->intensity, 2.0f);
    EXPECT_EQ(light->lightRadius, 300.0f);
    EXPECT_EQ(light->fadeType, 1);
}

// Runs in the editor's model fixture, once for each format version given as the parameter.
class EveryVersion : public ModelTest, public testing::WithParamInterface<int> {};

TEST_P(EveryVersion, ConvertsToAFileTheEditorReads)
{
    const int version = GetParam();
    const OldMap map = OLDMAP_Sample(version);
    TempFolder folder;
    // Converted the way the program converts, into the test's own folder.
    const fs::path output = Convert(folder, map);

    // The current format's reader: header, version and every field.
    const std::string bytes = TEST_ReadFile(output);
    // The converted file opens with the current header, version byte 0x19.
    ASSERT_EQ(bytes.substr(0, 8), std::string("MMAP\x19\0\0\0", 8));
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    ASSERT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data, "test", "converted",
                            message),
              MapFileResult::Ok)
        << message;
    // The same expected image that the program test lays out and compares byte for byte.
    ExpectMap(data, OLDMAP_Expected(map));

    // The editor's reader, with the things through their types' records.
    ASSERT_TRUE(MAP_LoadMap(output.c_str())) << (ERROR_GetNumErrors() ? ERROR_GetError(0) : "");
    EXPECT_EQ(MAP_CountVertices(), map.vertices.size());
    EXPECT_EQ(MAP_CountFaces(), map.faces.size());
    // The fixture's lightmap is carried over only from version 13 on; before that, the editor
    // finds none.
    EXPECT_EQ(editor::LIGHTMAP_GetSize(), version >= 13 ? map.lightmap.size() : 0u);
    const std::vector<CMapObject*> things = LoadedThings();
    // Maps below version 4 give the editor no things.
    if (version < 4) {
        EXPECT_TRUE(things.empty());
        return;
    }
    // The editor keeps four things in file order: a player start, a light, a spot light and a
    // dynamic light.
    ASSERT_EQ(things.size(), 4u);
    EXPECT_STREQ(things[0]->typeName, "PlayerStart");
    ExpectCommon(things[0], {1.5f, -2.0f, 300.0f}, 0x40000000, 0x10000000, 0x81, "start", 3, 17, 'p');
    ExpectCommon(things[1], {10, 20, 30}, 0, 0, 0x100, "", 0, 0, 'l');
    ExpectLight(dynamic_cast<CLightObject*>(things[1]));
    ExpectCommon(things[2], {-10, 20, 30}, 0x20000000, 0xF0000000, 0, "spot", 1, 2, 's');
    auto* spot = dynamic_cast<CSpotLight*>(things[2]);
    ExpectLight(spot);
    // Repeated because the ASSERT inside ExpectLight ends only ExpectLight. Without this check, a
    // failed cast would reach spot->inner.
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->inner, 20.0f);
    EXPECT_EQ(spot->outer, 40.0f);
    ExpectCommon(things[3], {64, 8, -64}, 0, 0, 0x8, "", 0, 0, 'd');
    auto* dynamic = dynamic_cast<CDynamicLight*>(things[3]);
    ExpectLight(dynamic);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_STREQ(dynamic->script.text, "flicker");
    // The two types the editor does not know are reported and left out.
    std::string errors;
    // All error texts are joined, so each name may appear in any of the messages.
    for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
        errors += std::string(ERROR_GetError(i)) + "\n";
    EXPECT_NE(errors.find("\"sentry\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"SPIN_FAST\""), std::string::npos) << errors;
}

// Range(0, 25) gives versions 0 through 24, named "version0" to "version24".
INSTANTIATE_TEST_SUITE_P(Maplift, EveryVersion, testing::Range(0, 25),
                         [](const testing::TestParamInfo<int>& info) { return "version" + std::to_string(info.param); });

// The stored activation byte against the current format's activation.
TEST(OldMapFaces, ActivationByteBecomesTheCurrentActivation)
{
    // Each stored byte is paired with the activation expected after reading. Bytes 0, 1 and 2 move
    // up by one, and 3 and every larger byte tried (4, 255) become 0.
    const struct {
        uint8_t stored;
        uint32_t current;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {255, 0}};
    // Each of these older versions is run with every case.
    for (int version : {8, 21, 24}) {
        for (const auto& c : cases) {
            // A fresh sample for each case, with only the first face's byte changed.
            OldMap map = OLDMAP_Sample(version);
            map.faces[0].activation = c.stored;
            const std::string bytes = OLDMAP_Write(map);
            MapFileData data;
            char message[MAPFILE_MESSAGE_SIZE];
            ASSERT_EQ(MAP_ReadOldMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "a.map", data,
                                     message),
                      MapLoadResult::Read)
                << message;
            // A failure names the version and the stored byte.
            EXPECT_EQ(data.faces[0].props.activation, c.current) << "version " << version << ", byte " << int(c.stored);
        }
    }
}

} // namespace
