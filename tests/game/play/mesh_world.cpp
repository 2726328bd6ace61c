/*
 * Builds the world for the mesh object tests. MESHWORLD_RigMesh writes a two-bone skinned mesh and
 * its four animation sets as a text X file. CMeshBuildingRenderer::LoadMesh reads such bytes back
 * through the graphics loader with MeshWorldAllocator, storing the frame hierarchy and animation
 * controller and counting each load. MeshWorld puts the object definitions, the mesh and the
 * scripts into one package, adds a room map when running, installs the renderer and then ticks
 * until the map runs. Its static helpers create objects, read script variables and tick a single
 * object.
 */
#include "tests/game/play/mesh_world.h"

#include "core/renderer.h"
#include "core/text.h"
#include "gfx/frame_hierarchy.h"
#include "gfx/xfile_writer.h"
#include "compiler/script_record.h"
#include "game/script/script_value.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/object_record_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keys of one bone: rotations about an axis at the times, its rest offset as
// the translation.
XFileAnimation BoneKeys(const std::string& bone, GfxVector3 offset, GfxVector3 axis,
                        const std::vector<std::pair<uint32_t, float>>& keys)
{
    // Each key pairs a rotation with a position key at the same time that holds the rest offset,
    // so the bone keeps its place while it turns.
    XFileAnimation animation;
    animation.name = bone;
    animation.frameName = bone;
    for (const auto& [time, angle] : keys) {
        GfxQuaternion q;
        GFX_QuaternionRotationAxis(&q, &axis, angle);
        // Files hold rotations conjugated.
        animation.rotationKeys.push_back({time, q.w, -q.x, -q.y, -q.z});
        animation.positionKeys.push_back({time, offset});
    }
    return animation;
}

XFileAnimationSet Set(const char* name, uint32_t ticksPerSecond, std::vector<XFileAnimation> animations)
{
    XFileAnimationSet set;
    set.name = name;
    // ticksPerSecond sets the time base of the keys: a last key at 30 lasts 1.0 s at 30 ticks per
    // second and 0.5 s at 60.
    set.ticksPerSecond = ticksPerSecond;
    set.animations = std::move(animations);
    return set;
}

// Frames and containers of the game's shape, as the mesh module frees them.
class MeshWorldAllocator : public CMeshHierarchyAllocator {
public:
    GfxResult CreateFrame(const char* name, GfxFrame** newFrame) override
    {
        MeshFrame* frame = new MeshFrame();
        frame->name = MESH_CopyName(name, "MeshWorldAllocator");
        // Identity matrices give every frame a defined rest pose before any animation is applied
        // to it.
        GFX_MatrixIdentity(&frame->combinedMatrix);
        GFX_MatrixIdentity(&frame->animationMatrix);
        for (GfxMatrix& blend : frame->blendMatrices)
            GFX_MatrixIdentity(&blend);
        *newFrame = frame;
        return GFX_OK;
    }
    GfxResult CreateMeshContainer(const char* name, const GfxMeshData* meshData, const GfxMeshMaterial*, u32,
                                  const u32*, GfxSkinInfo* skinInfo, GfxMeshContainer** newContainer) override
    {
        MeshContainer* container = new MeshContainer();
        container->name = MESH_CopyName(name, "MeshWorldAllocator");
        // The mesh data is copied by value, and the container takes its own reference to the mesh
        // and, when there is one, to the skin info.
        container->meshData = *meshData;
        GFX_AddRef(container->meshData.mesh);
        container->skinInfo = skinInfo;
        if (skinInfo)
            GFX_AddRef(skinInfo);
        *newContainer = container;
        return GFX_OK;
    }
};

} // namespace

std::string MESHWORLD_RigMesh()
{
    XFileMesh mesh;
    mesh.name = "Body";
    // Two triangles: the lower one follows the hip, the upper the head.
    mesh.positions = {{-1, 0, -1}, {1, 0, -1}, {0, 2, 1}, {-1, 2, -1}, {1, 2, -1}, {0, 4, 1}};
    mesh.faceSizes = {3, 3};
    mesh.faceIndices = {0, 1, 2, 3, 4, 5};
    const char* bones[2] = {"Hip", "Head"};
    const float heights[2] = {0.0f, 2.0f};
    mesh.hasSkinHeader = true;
    mesh.maxSkinWeightsPerVertex = 1;
    mesh.maxSkinWeightsPerFace = 1;
    mesh.skinBones = 2;
    mesh.skinWeights.resize(2);
    for (uint32_t b = 0; b < 2; ++b) {
        mesh.skinWeights[b].boneName = bones[b];
        // The offset moves a bone's vertices down by its height, so Head's vertices at y 2 to 4
        // sit at 0 to 2 in Head's space.
        GFX_MatrixTranslation(&mesh.skinWeights[b].offset, 0, -heights[b], 0);
        for (uint32_t v = 0; v < 3; ++v) {
            // Bone b gets vertices b*3 to b*3+2 at weight 1, so each triangle follows one bone
            // alone.
            mesh.skinWeights[b].vertices.push_back(b * 3 + v);
            mesh.skinWeights[b].weights.push_back(1.0f);
        }
    }
    XFileFrame root = MESHWORLD_Frame("Rig", {0, 0, 0});
    root.meshes.push_back(std::move(mesh));
    XFileFrame hip = MESHWORLD_Frame("Hip", {0, 0, 0});
    // Head hangs from Hip 2 units up, matching its height in heights.
    hip.children.push_back(MESHWORLD_Frame("Head", {0, 2, 0}));
    root.children.push_back(std::move(hip));

    const GfxVector3 X{1, 0, 0}, Y{0, 1, 0};
    const GfxVector3 hipAt{0, 0, 0}, headAt{0, 2, 0};
    // 75 degrees in radians, the largest turn the look set reaches.
    const float look = 75.0f * 3.14159265f / 180.0f;
    XFileDocument document;
    document.frames.push_back(std::move(root));
    document.animationSets.push_back(
        Set("walk", 30, {BoneKeys("Hip", hipAt, Y, {{0, 0.0f}, {15, 0.3f}, {30, 0.0f}})}));
    document.animationSets.push_back(
        Set("attack", 30, {BoneKeys("Head", headAt, X, {{0, 0.0f}, {15, 0.5f}, {30, 0.0f}})}));
    document.animationSets.push_back(Set("blink", 30, {BoneKeys("Head", headAt, X, {{0, 0.0f}, {6, 0.1f}})}));
    document.animationSets.push_back(
        Set("look", 60, {BoneKeys("Head", headAt, Y, {{0, 0.0f}, {10, look}, {20, -look}, {30, -look}})}));
    document.format = XFILE_TEXT;
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    return bytes;
}

bool CMeshBuildingRenderer::LoadMesh(MeshRecord* mesh, const void* data, uint32_t length)
{
    // Every call is counted before anything is read, failed loads included.
    ++meshLoads;
    MeshWorldAllocator allocator;
    GfxFrame* root = nullptr;
    GfxAnimationController* controller = nullptr;
    char error[256] = "";
    if (GFX_LoadMeshHierarchyFromXInMemory(data, length, GFX_MESH_MANAGED, &allocator, &root, &controller, error,
                                           sizeof(error)) != GFX_OK) {
        // A failed load becomes a test failure naming the mesh, with the loader's own message.
        ADD_FAILURE() << mesh->name << ": " << error;
        return false;
    }
    mesh->frameRoot = static_cast<MeshFrame*>(root);
    mesh->animController = controller;
    // With no controller the set count is 0.
    mesh->animationSetCount = controller ? controller->GetNumAnimationSets() : 0;
    MESH_SetupBoneMatrixPointers(mesh->frameRoot, mesh->frameRoot);
    return true;
}

MeshWorld::MeshWorld(const std::string& objectdefs, const std::vector<GameFile>& scripts, bool running)
{
    std::vector<GameFile> package = {{"objectdef/test.txt", objectdefs}, {"meshes/rig.x", MESHWORLD_RigMesh()}};
    for (const GameFile& script : scripts)
        package.push_back({"aiscripts/" + script.name, script.bytes});
    std::vector<GameFile> maps;
    if (running) {
        // The running map is a fixture room holding a single PlayerStart thing.
        FixtureMap map = FIXTURE_Room(256, 128);
        map.things = {{"PlayerStart", FIXTURE_ThingRecord(0, 0, -200)}};
        maps.push_back({"test.map", FIXTURE_Encode(map)});
    }
    m_world = std::make_unique<GameWorld>(maps, std::vector<std::vector<GameFile>>{package});
    // The renderer is installed after the GameWorld exists and before the map change, so meshes
    // loaded while the map starts go through it.
    renderer = new CMeshBuildingRenderer;
    RENDERER_Install(renderer);
    if (running) {
        EXPECT_TRUE(MAP_ChangeMap("test"));
        // A map that never reaches the running state is a recorded failure, not an abort.
        EXPECT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    }
}

MeshWorld::~MeshWorld()
{
    // Objects are deleted and meshes freed before the GameWorld goes. The global time scale goes
    // back to 1.0 for the next world.
    OBJECT_DeleteAllObjects();
    MESH_FreeAllMeshes();
    MAP_SetTimeScale(1.0f);
    m_world.reset();
}

CMeshMapObject* MeshWorld::Create(const char* type)
{
    ObjectType* objectType = OBJECTTYPE_FindType(type);
    EXPECT_NE(objectType, nullptr) << type;
    CMeshMapObject* object = MESHMAPOBJECT_Get(OBJECT_CreateObject(objectType));
    EXPECT_NE(object, nullptr) << type;
    // The bounding box is computed at once, so a new object has one before its first tick.
    if (object)
        object->CalcBoundingBox();
    return object;
}

int32_t MeshWorld::Variable(const CMapObject* object, const char* name)
{
    return TEST_ScriptVariable(object->script, object->scriptState, name);
}

void MeshWorld::Tick(CMeshMapObject* object, int ticks)
{
    // Only this object's type Tick runs; other objects and the map do not advance.
    for (int i = 0; i < ticks; ++i)
        object->type->Tick(object);
}

XFileFrame MESHWORLD_Frame(const char* name, GfxVector3 at)
{
    XFileFrame frame;
    frame.name = name;
    GFX_MatrixTranslation(&frame.transform, at.x, at.y, at.z);
    return frame;
}
