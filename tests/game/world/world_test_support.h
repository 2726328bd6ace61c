// Shared by the world tests: object types built from objectdef texts through
// the real file system, and a small map-object class lent to the built-in
// map-object types.
#pragma once

#include "tests/support/test_support.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An objectdef file: its name in the archive's "objectdef" folder, its text.
struct DefFile {
    std::string name;
    std::string text;
};

// A program folder with its seven data archives, mounted through the file
// system for the object's lifetime. The scriptdefs archive holds the
// objectdef files, the maps archive the given members; each entry of mods
// becomes a ".qpk" package named on the command line.
class TestGame {
public:
    TestGame(const std::vector<DefFile>& objectdefs, const std::vector<std::vector<DefFile>>& mods = {},
             const std::vector<ZipMember>& maps = {});
    ~TestGame();

private:
    TempFolder m_root;
};

// Mounts a TestGame with the files, builds the object types and unmounts it
// again. Fatal errors throw FatalErrorThrown.
void TEST_BuildTypes(const std::vector<DefFile>& files, const std::vector<std::vector<DefFile>>& mods = {});
// As TEST_BuildTypes, but answers the fatal error's text ("" for none);
// needs a FatalErrorCatcher.
std::string TEST_BuildTypesError(const std::vector<DefFile>& files);

// Replaces the map's records: vertices in whole map units, faces as lists of
// vertex indices; then computes the face properties and tag groups.
struct TestVertex {
    int32_t x, y, z;
};
void TEST_MakeMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces);
// A whole number of map units in 16.16.
constexpr int32_t U(int32_t units)
{
    return units * 65536;
}

// The map-object class of the tests: the world's part of a map object (a
// tag, a flag word, a box), a value and a link that it saves, and, for a
// light, what the lightmap reads of it.
class TestMapObject final : public CMapObjectBase {
public:
    bool GetLightmapLight(LightmapLight& out) const override
    {
        out = light;
        return isLight;
    }

    bool isLight = false;
    LightmapLight light = {};
    int32_t value = 0;
    CObject* link = nullptr; // saved as its list index
    int32_t linkIndex = -1;
};

// Lends TestMapObject to "MapObject" (and so to every map-object type);
// takes it back on destruction.
class TestMapObjectClass {
public:
    TestMapObjectClass();
    ~TestMapObjectClass();
};

// A map object of the built-in type MapObject with the box and flags
// (TestMapObjectClass lent, types built), placed in the quadtree's root
// when asked.
TestMapObject* TEST_AddMapObject(const Box& box, uint32_t flags = 0, bool quadtree = true);
// Builds both octrees and the quadtree over the map's faces and objects.
void TEST_BuildTrees();

// Fatal errors throw while a test runs; the object list, the types, the
// trees, the map records and the map's hooks are cleared at its end.
class WorldTest : public testing::Test {
protected:
    void TearDown() override;

private:
    FatalErrorCatcher m_catcher;
};
