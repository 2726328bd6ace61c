/*
 * Builds throwaway game folders for the world tests and fills the world they run in. TestGame
 * writes the data archives (objectdefs into the scriptdefs archive, the given members into the
 * maps archive, each mod as a numbered .qpk named on the command line) and mounts them through
 * ARGS and FILE for its lifetime. A set of callbacks lends TestMapObject to the built-in MapObject
 * class, so map objects can be created, saved as a value plus a link index, and relinked after
 * load. TEST_MakeMap, TEST_AddMapObject and TEST_BuildTrees fill the map and its trees, and
 * WorldTest::TearDown clears all of them.
 */
#include "tests/game/world/world_test_support.h"

#include "core/args.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every generated archive starts with an about.txt, and each objectdef file is placed under
// "objectdef/".
std::vector<ZipMember> test_Members(const std::vector<DefFile>& files)
{
    std::vector<ZipMember> members{{"about.txt", "test archive"}};
    for (const DefFile& file : files)
        members.push_back({"objectdef/" + file.name, file.text, true});
    return members;
}

} // namespace

TestGame::TestGame(const std::vector<DefFile>& objectdefs, const std::vector<std::vector<DefFile>>& mods,
                   const std::vector<ZipMember>& maps)
{
    // Points APPDATA into the temporary root, so paths taken from that variable resolve inside the
    // throwaway folder.
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    std::vector<ZipMember> mapMembers = maps;
    mapMembers.push_back({"about.txt", "test archive"});
    // Each data archive is written even when it holds only about.txt.
    for (const char* archive : {"data_graphics.zip", "data_audio.zip", "data_meshes.zip", "data_maptextures.zip",
                                "data_meshtextures.zip"})
        m_root.Write(std::string("game/data/") + archive, TEST_MakeZip({{"about.txt", "test archive"}}));
    m_root.Write("game/data/data_scriptdefs.zip", TEST_MakeZip(test_Members(objectdefs)));
    m_root.Write("game/data/data_maps.zip", TEST_MakeZip(mapMembers));
    // The first argument names the program inside the game folder, and each mod package follows as
    // mod0.qpk, mod1.qpk and so on.
    std::vector<std::string> args{(m_root.Path() / "game/Quarn").string()};
    for (size_t i = 0; i < mods.size(); ++i) {
        const std::string name = "mod" + std::to_string(i) + ".qpk";
        m_root.Write(name, TEST_MakeZip(test_Members(mods[i])));
        args.push_back((m_root.Path() / name).string());
    }
    // argv points into the strings held by args, so args must stay alive while ARGS_Construct
    // reads them.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // Stdout is captured while mounting, and the capture is ended on both the failing and the
    // succeeding path, so a thrown mount error does not leave capture running for the next test.
    testing::internal::CaptureStdout();
    try {
        ARGS_Construct(int(argv.size()), argv.data());
        FILE_Construct();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

TestGame::~TestGame()
{
    // Unmounts in the reverse order of construction.
    FILE_Destruct();
    ARGS_Destruct();
}

void TEST_BuildTypes(const std::vector<DefFile>& files, const std::vector<std::vector<DefFile>>& mods)
{
    // The TestGame lives only for this call, so the archives are unmounted as soon as the types
    // are built. A fatal error thrown by OBJECTTYPE_Construct passes out after the unmount.
    TestGame game(files, mods);
    OBJECTTYPE_Construct();
}

std::string TEST_BuildTypesError(const std::vector<DefFile>& files)
{
    try {
        TEST_BuildTypes(files);
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    // An empty string means no fatal error was raised.
    return "";
}

static CObject* test_CreateMapObject(ObjectType* type)
{
    // Created with plain new, and test_DeleteMapObject deletes it as TestMapObject, so the two
    // must stay paired with instanceSize below.
    TestMapObject* object = new TestMapObject;
    object->type = type;
    type->Init(object);
    return object;
}

static void test_DeleteMapObject(CObject* object)
{
    delete static_cast<TestMapObject*>(object);
}

static void test_InitMapObject(CObject* object)
{
    object->Initialize();
}

static void test_SaveMapObject(CObject* object, CMemoryFile& stream)
{
    const TestMapObject* o = static_cast<TestMapObject*>(object);
    // The link is written as its list index, because other objects may not exist yet when this one
    // is loaded. The index is therefore kept in linkIndex and resolved in AfterLoad.
    STREAM_WriteU32(stream, uint32_t(o->value));
    STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(o->link)));
}

static void test_LoadMapObject(CObject* object, CMemoryFile& stream)
{
    TestMapObject* o = static_cast<TestMapObject*>(object);
    o->value = int32_t(STREAM_ReadU32(stream));
    o->linkIndex = int32_t(STREAM_ReadU32(stream));
}

static void test_AfterLoadMapObject(CObject* object)
{
    TestMapObject* o = static_cast<TestMapObject*>(object);
    // Runs after loading, once every object is back, so the saved index can be turned into a
    // pointer.
    o->link = OBJECT_GetObject(o->linkIndex);
}

static void test_SetMapObjectCallbacks(ObjectType& type)
{
    type.Create = test_CreateMapObject;
    type.Delete = test_DeleteMapObject;
    type.Init = test_InitMapObject;
    type.Save = test_SaveMapObject;
    type.Load = test_LoadMapObject;
    type.AfterLoad = test_AfterLoadMapObject;
    type.instanceSize = sizeof(TestMapObject);
}

static const ObjectTypeClass test_mapObjectClass = {test_SetMapObjectCallbacks, nullptr};

namespace {

// The object tick's workers are stopped once all tests have run.
class StopWorkers : public testing::Environment {
public:
    // Runs once after every test has finished, stopping the object tick's workers.
    void TearDown() override { OBJECT_Destruct(); }
};
testing::Environment* const test_stopWorkers = testing::AddGlobalTestEnvironment(new StopWorkers);

} // namespace

TestMapObjectClass::TestMapObjectClass()
{
    OBJECTTYPE_SetBuiltinClass("MapObject", &test_mapObjectClass);
}

TestMapObjectClass::~TestMapObjectClass()
{
    OBJECTTYPE_SetBuiltinClass("MapObject", nullptr);
}

void TEST_MakeMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces)
{
    // Both the current and the load position receive U(value), a whole number of units times
    // 65536; for example, 4 becomes 262144.
    MapVertex* v = MAP_AllocateVertices(uint32_t(vertices.size()));
    for (const TestVertex& vertex : vertices) {
        v->x = v->loadX = U(vertex.x);
        v->y = v->loadY = U(vertex.y);
        v->z = v->loadZ = U(vertex.z);
        ++v;
    }
    MapFace* f = MAP_AllocateFaces(uint32_t(faces.size()));
    for (const std::vector<uint32_t>& face : faces)
        (f++)->vertexIndices = face;
    // Face properties and tag groups are computed only after every vertex and face is filled in.
    MAP_CalculateFaceProperties();
    MAP_BuildFaceTagGroups();
}

TestMapObject* TEST_AddMapObject(const Box& box, uint32_t flags, bool quadtree)
{
    TestMapObject* object = static_cast<TestMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
    object->box = box;
    // The position is the box's centre in x and z, summed in 64 bits so two large 16.16
    // coordinates cannot overflow, and its bottom in y. For example, x from U(2) to U(6) gives
    // U(4).
    object->position = {int32_t((int64_t(box.minX) + box.maxX) / 2), box.minY,
                        int32_t((int64_t(box.minZ) + box.maxZ) / 2)};
    // The radius is half the x extent, and the height is the full y extent.
    object->radius = (box.maxX - box.minX) / 2;
    object->height = box.maxY - box.minY;
    object->mapFlags = flags;
    if (quadtree)
        QUADTREE_InsertObject(QUADTREE_GetQuadtree(), object);
    return object;
}

void TEST_BuildTrees()
{
    OCTREE_Construct(OCTREE_RENDER);
    OCTREE_Construct(OCTREE_COLLISION);
    // Only the collision octree receives the face tag groups here.
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i)
        OCTREE_InsertFaceTagGroup(OCTREE_GetOctree(OCTREE_COLLISION), i);
    QUADTREE_Construct();
}

void WorldTest::TearDown()
{
    // Objects are deleted before their types are destroyed, and the trees are freed before the map
    // records they index.
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    OCTREE_Free();
    QUADTREE_Clear();
    COLLISION_ClearIgnoreList();
    COLLISION_ClearTouchedFaces();
    COLLISION_SetIgnoreFace(-1);
    MAP_FreeMapRecords();
}
