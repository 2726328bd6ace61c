// The mesh module over the renderer's loading: records found by name and
// kept in place, the textures of their materials, and the instances with
// their bone links, controllers and matrix walks.
#include "core/args.h"
#include "core/file.h"
#include "core/texture.h"
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"
#include "tests/renderer/mesh_test_records.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"
#include "game/world/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Serialises the document into a string with GFX_WriteXFile, so the .x members of the zips built
// in SetUp hold the bytes the loader will read back.
std::string Written(XFileDocument document)
{
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    return bytes;
}

// A frame with one mesh per list of texture names: a triangle per material
// (two at least), each with its material.
XFileFrame PlainFrame(const char* name, std::vector<std::vector<std::string>> containerTextures)
{
    XFileFrame frame;
    frame.name = name;
    GFX_MatrixIdentity(&frame.transform);
    for (const std::vector<std::string>& textures : containerTextures) {
        // At least two triangles per mesh, even with no texture or only one: {"skin.png"} gives 2
        // triangles, the five names of marks.x give 5.
        const size_t count = std::max<size_t>(2, textures.size());
        std::vector<GfxVector3> corners;
        for (size_t t = 0; t < count; ++t) {
            // Each triangle starts two units to the right of the one before, so they never
            // overlap: t = 1 gives corners (2,0,0), (3,0,0) and (2,1,0).
            const float x = float(t) * 2;
            corners.insert(corners.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        }
        XFileMesh mesh = TEST_FlatTriangles(corners);
        // One white material per texture name, with the texture file as its last field; an empty
        // list adds no materials at all.
        for (size_t m = 0; m < textures.size(); ++m)
            mesh.materials.push_back({"", {1, 1, 1, 1}, 1, {0, 0, 0}, {0, 0, 0}, textures[m]});
        // Face materials are only set when there are materials, and faces cycle through them: with
        // one name both triangles take material 0, and with three names the faces take 0, 1 and 2.
        if (!textures.empty())
            for (size_t t = 0; t < count; ++t)
                mesh.faceMaterials.push_back(uint32_t(t % textures.size()));
        // Each inner list becomes a separate mesh in this one frame, so wide.x gets two meshes,
        // one with one material and one with three.
        frame.meshes.push_back(mesh);
    }
    return frame;
}

// The whole document is a single frame named "Plain".
XFileDocument PlainDocument(std::vector<std::vector<std::string>> containerTextures)
{
    XFileDocument document;
    document.frames.push_back(PlainFrame("Plain", std::move(containerTextures)));
    return document;
}

class MeshModule : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a renderer the test is skipped, and TearDown checks the same condition so it
        // frees nothing that was never started.
        if (!TEST_Renderer())
            TEST_SKIP_WITHOUT("OpenGL");
        // APPDATA is overwritten (the third argument is 1) with a folder under the temporary root,
        // before the file system is started at the end of SetUp.
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        // One 4 x 4 PNG of a single colour is the content of every texture member below.
        const std::string png = TEST_ImageFile(GFX_IFF_PNG, 4, 4, std::vector<uint32_t>(16, 0xFF808080u));
        // Each archive built here starts with an about.txt member whose text names that archive.
        std::vector<ZipMember> textures = {{"about.txt", "meshtextures"}};
        // The names test the muzzle marking: two start with "muzz" in different cases, one has
        // "muzz" only later, and one is shorter than four letters. muzzmissing.png is not in this
        // list, so marks.x refers to a texture the archive lacks.
        for (const char* name : {"skin.png", "muzzleflash.png", "MUZZ_big.png", "fuzzmuzz.png", "mu.png", "a.png",
                                 "b.png", "c.png", "override.png"})
            textures.push_back({std::string("meshtextures/") + name, png});
        m_root.Write("game/data/data_meshtextures.zip", TEST_MakeZip(textures));
        m_root.Write("game/data/data_graphics.zip",
                     TEST_MakeZip({{"about.txt", "graphics"}, {"graphics/notexture.png", png}}));
        std::vector<ZipMember> meshes = {{"about.txt", "meshes"}};
        meshes.push_back({"meshes/plain.x", Written(PlainDocument({{"skin.png"}}))});
        meshes.push_back({"meshes/marks.x", Written(PlainDocument(
                                                 {{"muzzleflash.png", "MUZZ_big.png", "fuzzmuzz.png", "mu.png",
                                                   "muzzmissing.png"}}))});
        meshes.push_back({"meshes/wide.x", Written(PlainDocument({{"a.png"}, {"a.png", "b.png", "c.png"}}))});
        // The skinned tube, whose bones the later tests look up as Bone00 to Bone03 and index as
        // four bones.
        meshes.push_back({"meshes/tube.x", Written(TEST_MakeSkinnedTube(6, 6, 4))});
        // rows.x has three sibling frames: Plain and Second each with a textured mesh, and Third
        // with none, so the clone test walks a sibling chain and meets a frame without a mesh
        // container.
        XFileDocument rows = PlainDocument({{"skin.png"}});
        rows.frames.push_back(PlainFrame("Second", {{"skin.png"}}));
        rows.frames.push_back(PlainFrame("Third", {}));
        meshes.push_back({"meshes/rows.x", Written(rows)});
        // 140 letters plus ".x" makes a 142-character name, longer than the 127 characters a
        // record keeps.
        m_longName = std::string(140, 'n') + ".x";
        meshes.push_back({"meshes/" + m_longName, Written(PlainDocument({{"skin.png"}}))});
        // Forty more plain meshes, used to load many records after the first one and check that
        // the first does not move.
        for (int i = 0; i < 40; ++i)
            meshes.push_back({"meshes/more" + std::to_string(i) + ".x", Written(PlainDocument({{"skin.png"}}))});
        m_root.Write("game/data/data_meshes.zip", TEST_MakeZip(meshes));
        // The file system is started only after all three archives are written.
        TEST_StartFileSystem(m_root);
        // The general placeholder is loaded and sorted here; a material whose texture file is
        // missing is expected to point at this record.
        TEXTURE_LoadTexture("notexture.png", TEXTURE_GENERAL, false);
        TEXTURE_SortTextures(TEXTURE_GENERAL);
    }
    void TearDown() override
    {
        if (!TEST_Renderer())
            return;
        // Meshes are freed first, then textures, then the file system and the arguments.
        MESH_FreeAllMeshes();
        TEXTURE_FreeAllTextures();
        FILE_Destruct();
        ARGS_Destruct();
    }
    TempFolder m_root;
    std::string m_longName;
};

TEST_F(MeshModule, ARecordIsLoadedOnceFoundInAnyCaseAndKeepsItsPlace)
{
    MeshRecord* plain = MESH_LoadMesh("plain.x");
    ASSERT_NE(plain, nullptr);
    // Lookup ignores case: an upper-case name returns the same record and adds none.
    EXPECT_EQ(MESH_LoadMesh("PLAIN.X"), plain);
    EXPECT_EQ(MESH_FindMesh("Plain.x"), plain);
    // The count is still 1 after the upper-case load and the find, so neither made a new record.
    EXPECT_EQ(MESH_GetNumMeshes(), 1u);
    // An empty name and a null name both give null and add no record.
    EXPECT_EQ(MESH_LoadMesh(""), nullptr);
    EXPECT_EQ(MESH_LoadMesh(nullptr), nullptr);
    // Forty more loads move no record.
    const MeshFrame* root = plain->frameRoot;
    // Forty further loads; plain's pointer, name and frame root are checked unchanged afterwards,
    // so these loads neither move nor reload it.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(MESH_LoadMesh(("more" + std::to_string(i) + ".x").c_str()), nullptr);
    EXPECT_EQ(MESH_FindMesh("plain.x"), plain);
    EXPECT_STREQ(plain->name, "plain.x");
    EXPECT_EQ(plain->frameRoot, root);
    // A long name is kept to its first 127 characters and found again by
    // the whole name.
    MeshRecord* longer = MESH_LoadMesh(m_longName.c_str());
    ASSERT_NE(longer, nullptr);
    // The 142-character name is stored truncated to 127 characters.
    EXPECT_EQ(strlen(longer->name), 127u);
    // Loading again by the full, untruncated name returns the same record instead of adding a
    // second one.
    EXPECT_EQ(MESH_LoadMesh(m_longName.c_str()), longer);
    // 1 plain + 40 more + 1 long name = 42 records.
    EXPECT_EQ(MESH_GetNumMeshes(), 42u);
}

TEST_F(MeshModule, MaterialTexturesLoadSortAndMarkTheMuzzleFlashes)
{
    // Marked by the first four letters, in any case; every material shown;
    // a file that is missing takes the general placeholder.
    MeshRecord* record = MESH_LoadMesh("marks.x");
    ASSERT_NE(record, nullptr);
    // Precaching after the load builds the frame's per-material arrays: textures, muzzle flags and
    // enabled flags.
    MESH_PrecacheTextures();
    const MeshFrame* frame = record->frameRoot;
    ASSERT_NE(frame->textures, nullptr);
    const struct {
        const char* file;
        uint8_t muzzle;
        bool found;
    } cases[] = {{"muzzleflash.png", 1, true}, {"MUZZ_big.png", 1, true}, {"fuzzmuzz.png", 0, true},
                 {"mu.png", 0, true}, {"muzzmissing.png", 1, false}};
    // One slot per material of marks.x: the five names.
    ASSERT_EQ(frame->materialSlots, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        // Found materials point into the mesh category; the missing one points at the general
        // placeholder loaded in SetUp.
        const TextureRecord* expected = cases[i].found ? TEXTURE_FindTexture(cases[i].file, TEXTURE_MESH)
                                                       : TEXTURE_FindTexture("notexture.png", TEXTURE_GENERAL);
        ASSERT_NE(expected, nullptr) << cases[i].file;
        // The pointers are the sorted category's.
        EXPECT_EQ(frame->textures[i], expected) << cases[i].file;
        EXPECT_EQ(frame->muzzleFlags[i], cases[i].muzzle) << cases[i].file;
        EXPECT_EQ(frame->materialEnabled[i], 1) << cases[i].file;
    }
    // A second pass takes the pointers again but keeps the flags.
    frame->materialEnabled[0] = 0;
    MESH_PrecacheTextures();
    EXPECT_EQ(frame->materialEnabled[0], 0);
    EXPECT_EQ(frame->textures[0], TEXTURE_FindTexture("muzzleflash.png", TEXTURE_MESH));
}

TEST_F(MeshModule, AFramesArraysHoldItsLargestContainer)
{
    MeshRecord* record = MESH_LoadMesh("wide.x");
    ASSERT_NE(record, nullptr);
    MESH_PrecacheTextures();
    const MeshFrame* frame = record->frameRoot;
    // wide.x's containers have 1 and 3 materials, and the frame's arrays take the larger size, 3.
    ASSERT_EQ(frame->materialSlots, 3u);
    // Slot 0 is a.png in both containers, and slots 1 and 2 come only from the second.
    EXPECT_EQ(frame->textures[0], TEXTURE_FindTexture("a.png", TEXTURE_MESH));
    EXPECT_EQ(frame->textures[1], TEXTURE_FindTexture("b.png", TEXTURE_MESH));
    EXPECT_EQ(frame->textures[2], TEXTURE_FindTexture("c.png", TEXTURE_MESH));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(frame->materialEnabled[i], 1) << i;
}

TEST_F(MeshModule, OverrideNamesResolveOnlyThemselves)
{
    MeshRecord* record = MESH_LoadMesh("plain.x");
    ASSERT_NE(record, nullptr);
    // Override names go on the record itself: one real file and one empty name.
    record->textureNames.push_back({"override.png"});
    record->textureNames.push_back({""});
    MESH_PrecacheTextures();
    // One texture per override name, in order.
    ASSERT_EQ(record->textures.size(), 2u);
    EXPECT_EQ(record->textures[0], TEXTURE_FindTexture("override.png", TEXTURE_MESH));
    EXPECT_NE(record->textures[0], nullptr);
    // The empty override name resolves to null rather than to a placeholder.
    EXPECT_EQ(record->textures[1], nullptr);
    // With override names present, the frame's own texture array is not built.
    EXPECT_EQ(record->frameRoot->textures, nullptr);
    // skin.png, the frame's material texture, is never loaded when overrides exist.
    EXPECT_EQ(TEXTURE_FindTexture("skin.png", TEXTURE_MESH), nullptr);
    // Freeing the meshes leaves no mesh-category textures and no records.
    MESH_FreeAllMeshes();
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MESH), 0u);
    EXPECT_EQ(MESH_GetNumMeshes(), 0u);
}

TEST_F(MeshModule, ACopySharesNamesAndArraysAndLeavesTheRecordWhole)
{
    MeshRecord* record = MESH_LoadMesh("rows.x");
    ASSERT_NE(record, nullptr);
    MESH_PrecacheTextures();
    const MeshFrame* source = record->frameRoot;
    // Look-delta matrices of the record that a copy must not take.
    record->frameRoot->animationMatrix.m[3][0] = 5;
    record->frameRoot->blendMatrices[2].m[3][1] = 7;
    MeshFrame* copy = nullptr;
    // The clone is checked frame by frame against the source's sibling chain below.
    MESH_CloneFrame(source, &copy);
    const char* names[] = {"Plain", "Second", "Third"};
    const MeshFrame* s = source;
    const MeshFrame* c = copy;
    for (const char* name : names) {
        ASSERT_NE(c, nullptr) << name;
        EXPECT_NE(c, s);
        // Names are shared pointers, not copies of the text.
        EXPECT_EQ(c->name, s->name);
        EXPECT_STREQ(c->name, name);
        // The per-material arrays are shared by the copy and the record.
        EXPECT_EQ(c->textures, s->textures);
        EXPECT_EQ(c->muzzleFlags, s->muzzleFlags);
        EXPECT_EQ(c->materialEnabled, s->materialEnabled);
        EXPECT_TRUE(GFX_MatrixIsIdentity(&c->animationMatrix));
        for (const GfxMatrix& blend : c->blendMatrices)
            EXPECT_TRUE(GFX_MatrixIsIdentity(&blend));
        // A frame with a mesh gets a new container that shares the mesh and the materials; Third
        // has none, and its copy has none either.
        if (s->meshContainer) {
            ASSERT_NE(c->meshContainer, nullptr);
            EXPECT_NE(c->meshContainer, s->meshContainer);
            EXPECT_EQ(c->meshContainer->meshData.mesh, s->meshContainer->meshData.mesh);
            EXPECT_EQ(c->meshContainer->materials, s->meshContainer->materials);
        } else {
            EXPECT_EQ(c->meshContainer, nullptr);
        }
        // Both sibling chains are walked in step; after the three names both have to end together.
        s = static_cast<const MeshFrame*>(s->sibling);
        c = static_cast<const MeshFrame*>(c->sibling);
    }
    EXPECT_EQ(c, nullptr);
    // After the copy is freed, the record must still have the name, mesh and textures it draws
    // with, as checked below.
    MESH_FreeClonedFrame(copy);
    // The record still has everything it draws with.
    EXPECT_STREQ(record->frameRoot->name, "Plain");
    ASSERT_NE(record->frameRoot->meshContainer, nullptr);
    EXPECT_EQ(record->frameRoot->meshContainer->meshData.mesh->GetNumFaces(), 2u);
    EXPECT_NE(record->frameRoot->textures[0], nullptr);
}

TEST_F(MeshModule, ACopysBonesFollowItsOwnFrames)
{
    MeshRecord* record = MESH_LoadMesh("tube.x");
    ASSERT_NE(record, nullptr);
    // The tube loads as a skinned record.
    EXPECT_EQ(record->skinned, 1);
    MeshFrame* copy = nullptr;
    MESH_CloneFrame(record->frameRoot, &copy);
    // Passing the copy as both arguments resolves the bones by name inside the copy's own tree
    // rather than the record's.
    MESH_SetupBoneMatrixPointers(copy, copy);
    const MeshContainer* container = static_cast<const MeshContainer*>(copy->meshContainer);
    const MeshContainer* original = static_cast<const MeshContainer*>(record->frameRoot->meshContainer);
    ASSERT_NE(container->boneMatrixPointers, nullptr);
    // The copy gets its own offset matrix array, whose contents match the record's byte for byte.
    EXPECT_NE(container->boneOffsetMatrices, original->boneOffsetMatrices);
    for (uint32_t bone = 0; bone < 4; ++bone) {
        const MeshFrame* frame =
            static_cast<const MeshFrame*>(GFX_FrameFind(copy, container->skinInfo->GetBoneName(bone)));
        ASSERT_NE(frame, nullptr);
        // Each bone pointer points at the combined matrix of the copy's frame that has that bone's
        // name.
        EXPECT_EQ(container->boneMatrixPointers[bone], &frame->combinedMatrix);
        EXPECT_EQ(memcmp(&container->boneOffsetMatrices[bone], &original->boneOffsetMatrices[bone],
                         sizeof(GfxMatrix)),
                  0);
    }
    // From a root without the bones: every bone follows the identity.
    MeshFrame* lone = nullptr;
    // A copy of the copy, linked with a null root, so no bone name can be found.
    MESH_CloneFrame(copy, &lone);
    MESH_SetupBoneMatrixPointers(static_cast<MeshFrame*>(nullptr), lone);
    const MeshContainer* unlinked = static_cast<const MeshContainer*>(lone->meshContainer);
    for (uint32_t bone = 0; bone < 4; ++bone)
        EXPECT_EQ(unlinked->boneMatrixPointers[bone], MESH_GetIdentityMatrix());
    // The later copy is freed before the one it was cloned from.
    MESH_FreeClonedFrame(lone);
    MESH_FreeClonedFrame(copy);
}

TEST_F(MeshModule, ACloneOfTheControllerHasFourTracksOfFixedSettings)
{
    MeshRecord* record = MESH_LoadMesh("tube.x");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->animController, nullptr);
    EXPECT_EQ(record->animationSetCount, 2u);
    // The loaded controller has GFX_LOADED_TRACKS tracks, while its clone has four; outputs, sets
    // and events keep the source's limits.
    EXPECT_EQ(record->animController->GetMaxNumTracks(), GFX_LOADED_TRACKS);
    GfxAnimationController* clone = nullptr;
    MESH_CloneAnimationController(record->animController, &clone);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMaxNumTracks(), 4u);
    EXPECT_EQ(clone->GetMaxNumAnimationOutputs(), record->animController->GetMaxNumAnimationOutputs());
    EXPECT_EQ(clone->GetMaxNumAnimationSets(), record->animController->GetMaxNumAnimationSets());
    EXPECT_EQ(clone->GetMaxNumEvents(), record->animController->GetMaxNumEvents());
    for (uint32_t track = 0; track < 4; ++track) {
        GfxTrackDesc desc;
        ASSERT_EQ(clone->GetTrackDesc(track, &desc), GFX_OK);
        // Tracks 0 and 1 are high priority, tracks 2 and 3 low; all run at speed 1 and weight 1
        // and are enabled.
        EXPECT_EQ(desc.priority, track < 2 ? GFX_PRIORITY_HIGH : GFX_PRIORITY_LOW) << track;
        EXPECT_EQ(desc.speed, 1.0f);
        EXPECT_EQ(desc.weight, 1.0f);
        EXPECT_TRUE(desc.enable);
    }
    clone->Release();
    // The output starts non-null, so a null result after cloning from a null controller shows the
    // call wrote null.
    GfxAnimationController* none = reinterpret_cast<GfxAnimationController*>(1);
    MESH_CloneAnimationController(nullptr, &none);
    EXPECT_EQ(none, nullptr);
}

// A frame tree of the tube with its look-delta transforms set by hand.
TEST_F(MeshModule, TheLookDeltaWalksDecomposeAndBlendInTheirOrder)
{
    MeshRecord* record = MESH_LoadMesh("tube.x");
    ASSERT_NE(record, nullptr);
    MeshFrame* root = record->frameRoot;
    GfxMatrix turn, scale, local;
    GFX_MatrixRotationY(&turn, 0.6f);
    GFX_MatrixScaling(&scale, 2, 2, 2);
    // local is a uniform scale of 2 times a rotation about y, then moved 3 along x.
    GFX_MatrixMultiply(&local, &scale, &turn);
    local.m[3][0] = 3;
    root->transformationMatrix = local;

    // Slot 3 is no slot: nothing changes.
    GfxMatrix before[3];
    // There are three blend slots, so the whole array is saved to check that slot 3 writes
    // nothing.
    memcpy(before, root->blendMatrices, sizeof(before));
    MESH_DecomposeFrameMatrices(root, 3);
    EXPECT_EQ(memcmp(before, root->blendMatrices, sizeof(before)), 0);

    // Slot 0 divides only the diagonal by the scale.
    MESH_DecomposeFrameMatrices(root, 0);
    const GfxMatrix& stored = root->blendMatrices[0];
    EXPECT_NEAR(stored.m[0][0], local.m[0][0] / 2, 1e-5f);
    EXPECT_NEAR(stored.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(stored.m[0][2], local.m[0][2], 1e-5f);
    EXPECT_NEAR(stored.m[3][0], 3.0f, 1e-5f);

    // Factor 0 of an orthonormal transform 0: the identity.
    GfxMatrix orthonormal;
    GFX_MatrixRotationX(&orthonormal, 0.4f);
    orthonormal.m[3][1] = 2;
    root->blendMatrices[0] = orthonormal;
    // Blending with factor 0 against an orthonormal slot 0, translation included, leaves the
    // identity in the animation matrix.
    MESH_BlendFrameMatrices(root, true, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(root->animationMatrix.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << c;

    // Factor 1 toward transform 2: inverse(transform 2) x transform 0.
    GfxMatrix target, expected, inverse;
    GFX_MatrixRotationZ(&target, 0.3f);
    root->blendMatrices[2] = target;
    // Factor 1 gives the inverse of slot 2 times slot 0, recomputed below with the same library
    // calls.
    MESH_BlendFrameMatrices(root, false, 1.0f);
    GFX_MatrixInverse(&inverse, nullptr, &target);
    GFX_MatrixMultiply(&expected, &inverse, &orthonormal);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(root->animationMatrix.m[r][c], expected.m[r][c], 1e-5f) << r << c;

    // The walks reach every frame; reset puts every animation matrix back.
    MESH_ResetAnimationMatrices(root);
    const MeshFrame* deepest = static_cast<const MeshFrame*>(GFX_FrameFind(root, "Bone03"));
    ASSERT_NE(deepest, nullptr);
    EXPECT_TRUE(GFX_MatrixIsIdentity(&root->animationMatrix));
    EXPECT_TRUE(GFX_MatrixIsIdentity(&deepest->animationMatrix));
}

TEST_F(MeshModule, CombinedMatricesChainLocalAnimationAndParentAndCopyAcross)
{
    MeshRecord* record = MESH_LoadMesh("tube.x");
    ASSERT_NE(record, nullptr);
    MeshFrame* root = record->frameRoot;
    MeshFrame* bone1 = static_cast<MeshFrame*>(GFX_FrameFind(root, "Bone01"));
    ASSERT_NE(bone1, nullptr);
    // Only Bone01's animation is changed, so its combined matrix shows how the walk chains local,
    // animation and parent.
    GFX_MatrixRotationZ(&bone1->animationMatrix, 0.5f);
    GfxMatrix world;
    GFX_MatrixTranslation(&world, 10, 20, 30);
    // The world matrix is a translation of (10, 20, 30), applied at the root.
    MESH_UpdateFrameMatrices(root, &world);
    const MeshFrame* bone0 = static_cast<const MeshFrame*>(GFX_FrameFind(root, "Bone00"));
    GfxMatrix expected;
    GFX_MatrixMultiply(&expected, &bone1->transformationMatrix, &bone1->animationMatrix);
    GFX_MatrixMultiply(&expected, &expected, &bone0->combinedMatrix);
    // A byte-for-byte match: the walk multiplies transformation by animation, then by the parent's
    // combined matrix, in that order.
    EXPECT_EQ(memcmp(&expected, &bone1->combinedMatrix, sizeof(GfxMatrix)), 0);
    EXPECT_FLOAT_EQ(root->combinedMatrix.m[3][1], 20.0f);

    MeshFrame* copy = nullptr;
    // The copy is made while Bone01 is rotated; the root is then reset and updated again, so the
    // copy's own matrices differ from the root's.
    MESH_CloneFrame(root, &copy);
    MESH_ResetAnimationMatrices(root);
    MESH_UpdateFrameMatrices(root, &world);
    // A blend value set after the update, to show that the frame copy carries blend matrices
    // across.
    root->blendMatrices[1].m[0][1] = 4;
    // CopyCombinedMatrices makes the copy's combined matrices equal to the root's, checked on
    // Bone03; CopyFrameMatrices carries the blend matrices, checked on slot 1.
    MESH_CopyCombinedMatrices(root, copy);
    MESH_CopyFrameMatrices(root, copy);
    const MeshFrame* copied = static_cast<const MeshFrame*>(GFX_FrameFind(copy, "Bone03"));
    const MeshFrame* original = static_cast<const MeshFrame*>(GFX_FrameFind(root, "Bone03"));
    EXPECT_EQ(memcmp(&copied->combinedMatrix, &original->combinedMatrix, sizeof(GfxMatrix)), 0);
    EXPECT_EQ(copy->blendMatrices[1].m[0][1], 4.0f);
    MESH_FreeClonedFrame(copy);
}

} // namespace
