// Helpers of the mesh tests: allocator, generated tube, comparisons.
#include "tests/gfx/mesh_test_support.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <tuple>

// Heap copy of a name, freed with delete[] by the Destroy methods. A null name stays null.
static char* copy_name(const char* name) {
    if (!name)
        return nullptr;
    char* copy = new char[std::strlen(name) + 1];
    std::strcpy(copy, name);
    return copy;
}

// Empty and null names are both stored as null, which the comparisons read as "". The frame starts
// at the identity matrix and counts towards frames until DestroyFrame.
GfxResult TestAllocateHierarchy::CreateFrame(const char* name, GfxFrame** newFrame) {
    GfxFrame* frame = new GfxFrame{};
    frame->name = name && name[0] ? copy_name(name) : nullptr;
    GFX_MatrixIdentity(&frame->transformationMatrix);
    frames++;
    *newFrame = frame;
    return GFX_OK;
}

GfxResult TestAllocateHierarchy::CreateMeshContainer(const char* name, const GfxMeshData* meshData,
                                                     const GfxMeshMaterial* materials, u32 numMaterials,
                                                     const u32* adjacency, GfxSkinInfo* skinInfo,
                                                     GfxMeshContainer** newMeshContainer) {
    // containers counts live containers, not every container ever made. With refuseContainerAfter
    // 1, the first call succeeds and every later call fails while that container lives. A refused
    // call allocates nothing and leaves the output untouched.
    if (refuseContainerAfter >= 0 && containers >= refuseContainerAfter)
        return GFX_ERR_INVALID_CALL;
    GfxMeshContainer* container = new GfxMeshContainer{};
    container->name = copy_name(name);
    // The mesh data is copied by value, so the container takes its own reference to the mesh;
    // DestroyMeshContainer releases it.
    container->meshData = *meshData;
    meshData->mesh->AddRef();
    container->numMaterials = numMaterials;
    // Materials are copied one by one. Each texture filename is duplicated, because the struct
    // copy alone would share the caller's pointer.
    container->materials = numMaterials ? new GfxMeshMaterial[numMaterials] : nullptr;
    for (u32 i = 0; i < numMaterials; i++) {
        container->materials[i] = materials[i];
        container->materials[i].textureFilename = copy_name(materials[i].textureFilename);
    }
    // Adjacency holds three u32 per face, so the caller's array must have at least GetNumFaces() *
    // 3 entries.
    const u32 words = meshData->mesh->GetNumFaces() * 3;
    container->adjacency = new u32[words];
    std::memcpy(container->adjacency, adjacency, words * 4);
    // Skin info is optional, and a reference is taken only when one is given.
    container->skinInfo = skinInfo;
    if (skinInfo)
        skinInfo->AddRef();
    containers++;
    *newMeshContainer = container;
    return GFX_OK;
}

// Frees the name CreateFrame copied, then the frame itself. Once every created frame has passed
// here, frames is back to zero.
GfxResult TestAllocateHierarchy::DestroyFrame(GfxFrame* frame) {
    delete[] frame->name;
    delete frame;
    frames--;
    return GFX_OK;
}

// Undoes CreateMeshContainer: frees every copied string and array, then drops the references to
// the mesh and the skin info.
GfxResult TestAllocateHierarchy::DestroyMeshContainer(GfxMeshContainer* container) {
    delete[] container->name;
    for (u32 i = 0; i < container->numMaterials; i++)
        delete[] container->materials[i].textureFilename;
    delete[] container->materials;
    delete[] container->adjacency;
    GFX_SafeRelease(container->meshData.mesh);
    GFX_SafeRelease(container->skinInfo);
    delete container;
    containers--;
    return GFX_OK;
}

// Destroys the hierarchy through the same allocator that built it, so that allocator's counters
// fall back; then releases the controller.
LoadedMesh::~LoadedMesh() {
    GFX_FrameDestroy(root, &allocator);
    GFX_SafeRelease(controller);
}

// Loads from memory with managed meshes. Any failure message goes to error, bounded by its size.
GfxResult LoadedMesh::Load(const std::string& bytes) {
    return GFX_LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), GFX_MESH_MANAGED, &allocator, &root,
                                              &controller, error, sizeof(error));
}

// Counts a frame, all its descendants and its later siblings; null gives 0. For example, a root
// with two children, the second of which has one child, gives 4.
u32 TEST_CountFrames(const GfxFrame* root) {
    u32 count = 0;
    for (const GfxFrame* frame = root; frame; frame = frame->sibling)
        count += 1 + TEST_CountFrames(frame->firstChild);
    return count;
}

// Counts every container in each frame's chain, walking siblings and children the way
// TEST_CountFrames does.
u32 TEST_CountContainers(const GfxFrame* root) {
    u32 count = 0;
    for (const GfxFrame* frame = root; frame; frame = frame->sibling) {
        for (const GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            count++;
        count += TEST_CountContainers(frame->firstChild);
    }
    return count;
}

// The generated tube

static GfxQuaternion rotation_z(float angle) { return {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}; }

// Ring r sits at height bones * r / rings, so the tube rises one unit per bone. With rings 4,
// sides 8 and bones 2, there are 5 * 8 = 40 positions, with rings half a unit apart. Positions are
// listed ring by ring, so vertex r * sides + s is ring r, side s.
XFileDocument TEST_MakeSkinnedTube(u32 rings, u32 sides, u32 bones) {
    const float PI = 3.14159265f, RADIUS = 0.4f;
    const float height = (float)bones;
    XFileDocument document;
    XFileFrame root;
    root.name = "Root";
    GFX_MatrixIdentity(&root.transform);
    XFileMesh mesh;
    mesh.name = "Body";
    for (u32 r = 0; r <= rings; r++)
        for (u32 s = 0; s < sides; s++) {
            const float angle = 2 * PI * s / sides;
            mesh.positions.push_back({RADIUS * std::cos(angle), height * r / rings, RADIUS * std::sin(angle)});
            mesh.textureCoords.push_back({(float)s / sides, (float)r / rings});
        }
    // One normal per side, pointing through the middle of that side at (s + 0.5) / sides of a
    // turn. Every corner of that side's faces uses it.
    for (u32 s = 0; s < sides; s++) {
        const float angle = 2 * PI * (s + 0.5f) / sides;
        mesh.normals.push_back({std::cos(angle), 0.0f, std::sin(angle)});
    }
    mesh.hasNormals = true;
    for (u32 r = 0; r < rings; r++)
        for (u32 s = 0; s < sides; s++) {
            // next wraps around, so the last side closes the ring against side 0.
            const u32 next = (s + 1) % sides;
            mesh.faceSizes.push_back(4);
            for (u32 corner : {r * sides + s, r * sides + next, (r + 1) * sides + next, (r + 1) * sides + s}) {
                mesh.faceIndices.push_back(corner);
                mesh.faceNormalIndices.push_back(s);
            }
            // Faces in rings below rings / 2 take material 0 (Lower) and the rest take 1 (Upper).
            // With rings 4, rings 0 and 1 are Lower; with rings 1, every face is Upper.
            mesh.faceMaterials.push_back(r < rings / 2 ? 0 : 1);
        }
    for (const char* name : {"Lower", "Upper"}) {
        XFileMaterial material{name, {0.8f, 0.6f, 0.4f, 1.0f}, 8.0f, {0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.0f},
                               std::string(name) + ".png"};
        mesh.materials.push_back(material);
    }
    // Weights fall off with the distance to each bone's middle; a vertex
    // between bones has up to six of them.
    const float RANGE = 2.6f;
    // One weight list per bone, indexed like the bone chain built below.
    mesh.skinWeights.resize(bones);
    for (u32 b = 0; b < bones; b++) {
        XFileSkinWeights& bone = mesh.skinWeights[b];
        // Names are zero-padded below ten (Bone03, Bone12), matching the frame and animation
        // names. The offset moves a vertex down by b, to the height y = b at which the chain
        // places bone b.
        bone.boneName = "Bone" + std::string(b < 10 ? "0" : "") + std::to_string(b);
        GFX_MatrixTranslation(&bone.offset, 0.0f, -(float)b, 0.0f);
    }
    for (u32 v = 0; v < mesh.positions.size(); v++) {
        const float y = mesh.positions[v].y;
        // Weights are summed first so they can be normalised. At y = 1 with two bones, each raw
        // weight is 1 - 0.5 / 2.6 ≈ 0.81, and each becomes 0.5. Every y on the tube lies within
        // 0.5 of some bone's middle, so the sum is non-zero whenever there is a bone.
        float sum = 0.0f;
        for (u32 b = 0; b < bones; b++)
            sum += std::max(0.0f, 1.0f - std::fabs(y - (b + 0.5f)) / RANGE);
        for (u32 b = 0; b < bones; b++) {
            const float w = std::max(0.0f, 1.0f - std::fabs(y - (b + 0.5f)) / RANGE);
            if (w > 0.0f) {
                mesh.skinWeights[b].vertices.push_back(v);
                mesh.skinWeights[b].weights.push_back(w / sum);
            }
        }
    }
    // These header values are fixed, not counted from the weights.
    mesh.hasSkinHeader = true;
    mesh.maxSkinWeightsPerVertex = 6;
    mesh.maxSkinWeightsPerFace = 8;
    mesh.skinBones = (u16)bones;
    root.meshes.push_back(std::move(mesh));

    // The bone chain.
    XFileFrame* parent = &root;
    for (u32 b = 0; b < bones; b++) {
        XFileFrame bone;
        bone.name = "Bone" + std::string(b < 10 ? "0" : "") + std::to_string(b);
        // Bone00 sits at the root's origin, and each later bone sits one unit above its parent.
        GFX_MatrixTranslation(&bone.transform, 0.0f, b == 0 ? 0.0f : 1.0f, 0.0f);
        parent->children.push_back(std::move(bone));
        parent = &parent->children.back();
    }
    document.frames.push_back(std::move(root));

    // Two sets that differ only in the bend's amplitude. Keys fall at ticks 0, 10, 20 and 30, and
    // the phase advances a third of a turn per key, so key 3 repeats key 0. Each bone's phase is
    // shifted by a further 0.3 radians.
    for (const auto& [name, amplitude] : {std::pair{"idle", 0.05f}, std::pair{"walk", 0.3f}}) {
        XFileAnimationSet set;
        set.name = name;
        set.ticksPerSecond = 30;
        for (u32 b = 0; b < bones; b++) {
            XFileAnimation animation;
            animation.name = std::string(name) + "-" + std::to_string(b);
            animation.frameName = "Bone" + std::string(b < 10 ? "0" : "") + std::to_string(b);
            animation.hasOptions = true;
            animation.openClosed = 1;
            animation.positionQuality = 1;
            for (u32 k = 0; k <= 3; k++) {
                const u32 time = k * 10;
                const float angle = amplitude * std::sin(2 * PI * k / 3 + b * 0.3f);
                const GfxVector3 offset{0.0f, b == 0 ? 0.0f : 1.0f, 0.0f};
                // The last bone's matrix key is the rotation about z multiplied by the same
                // translation the other bones key separately.
                if (b + 1 == bones) {
                    // The last bone as matrices.
                    GfxMatrix rotation, translation;
                    XFileMatrixKey key{time, {}};
                    GFX_MatrixMultiply(&key.value, GFX_MatrixRotationZ(&rotation, angle),
                                       GFX_MatrixTranslation(&translation, offset.x, offset.y, offset.z));
                    animation.matrixKeys.push_back(key);
                    continue;
                }
                // Files hold rotations conjugated.
                const GfxQuaternion q = rotation_z(angle);
                // rotation_z gives (0, 0, sin(angle/2), cos(angle/2)). The key stores w first,
                // followed by the negated vector part.
                animation.rotationKeys.push_back({time, q.w, -q.x, -q.y, -q.z});
                animation.positionKeys.push_back({time, offset});
                // Only even-numbered bones get scale keys, and those are always 1.
                if (b % 2 == 0)
                    animation.scaleKeys.push_back({time, {1.0f, 1.0f, 1.0f}});
            }
            set.animations.push_back(std::move(animation));
        }
        document.animationSets.push_back(std::move(set));
    }
    return document;
}

// Comparisons

namespace {

// Collects mismatch descriptions. Every Note is counted, but only the first eight are kept, so
// Text stays short when documents differ widely; empty text means nothing differed.
class Differences {
public:
    explicit Differences(float tolerance = 0.0f) : m_tolerance(tolerance) {}
    void Note(const std::string& where) {
        if (m_count++ < 8)
            m_text << where << "\n";
    }
    // Equal bit patterns match, as do two NaNs of any payload, but without a tolerance 0.0 and
    // -0.0 differ. With a tolerance, the gap may reach tolerance * max(1, |a|): absolute below 1,
    // relative above. For example, with tolerance 0.001 and a = 500, a gap of 0.5 passes.
    bool Same(float a, float b) {
        u32 x, y;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        if (x == y || (std::isnan(a) && std::isnan(b)))
            return true;
        return m_tolerance > 0.0f && std::fabs(a - b) <= m_tolerance * std::max(1.0f, std::fabs(a));
    }
    // Stops at the first mismatching float, so each call adds at most one note.
    void Floats(const std::string& where, const float* a, const float* b, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (!Same(a[i], b[i])) {
                Note(where + "[" + std::to_string(i) + "]: " + std::to_string(a[i]) + " vs " + std::to_string(b[i]));
                return;
            }
    }
    // Works for any type with ==, including std::tie tuples, strings and vectors.
    template <typename T> void Equal(const std::string& where, const T& a, const T& b) {
        if (!(a == b))
            Note(where);
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    int m_count = 0;
    float m_tolerance;
};

// A size mismatch is noted on its own. Equal, non-empty vectors are read as sizeof(T) / 4 floats
// each, so T must be a whole number of 4-byte words.
template <typename T> void compare_floats(Differences& d, const std::string& where, const std::vector<T>& a,
                                          const std::vector<T>& b) {
    d.Equal(where + " count", a.size(), b.size());
    if (a.size() == b.size() && !a.empty())
        d.Floats(where, (const float*)a.data(), (const float*)b.data(), a.size() * sizeof(T) / 4);
}

// Each list's count is noted first if it differs, and its entries are then compared up to the
// shorter length.
void compare_mesh(Differences& d, const std::string& where, const XFileMesh& a, const XFileMesh& b) {
    d.Equal(where + " name", a.name, b.name);
    compare_floats(d, where + " positions", a.positions, b.positions);
    d.Equal(where + " faceSizes", a.faceSizes, b.faceSizes);
    d.Equal(where + " faceIndices", a.faceIndices, b.faceIndices);
    d.Equal(where + " hasNormals", a.hasNormals, b.hasNormals);
    compare_floats(d, where + " normals", a.normals, b.normals);
    d.Equal(where + " faceNormalIndices", a.faceNormalIndices, b.faceNormalIndices);
    compare_floats(d, where + " textureCoords", a.textureCoords, b.textureCoords);
    d.Equal(where + " vertexColors", a.vertexColors, b.vertexColors);
    d.Equal(where + " faceMaterials", a.faceMaterials, b.faceMaterials);
    d.Equal(where + " material count", a.materials.size(), b.materials.size());
    for (size_t i = 0; i < std::min(a.materials.size(), b.materials.size()); i++) {
        const XFileMaterial &x = a.materials[i], &y = b.materials[i];
        const std::string at = where + " material " + std::to_string(i);
        d.Equal(at + " name", x.name, y.name);
        d.Equal(at + " texture", x.textureFilename, y.textureFilename);
        d.Floats(at + " colours", x.faceColor, y.faceColor, 4);
        d.Floats(at + " power", &x.power, &y.power, 1);
        d.Floats(at + " specular", x.specularColor, y.specularColor, 3);
        d.Floats(at + " emissive", x.emissiveColor, y.emissiveColor, 3);
    }
    d.Equal(where + " decl count", a.declElements.size(), b.declElements.size());
    for (size_t i = 0; i < std::min(a.declElements.size(), b.declElements.size()); i++) {
        const XFileDeclElement &x = a.declElements[i], &y = b.declElements[i];
        d.Equal(where + " decl element", std::tie(x.type, x.method, x.usage, x.usageIndex),
                std::tie(y.type, y.method, y.usage, y.usageIndex));
    }
    // Raw declaration data is compared whole with ==.
    d.Equal(where + " declData", a.declData, b.declData);
    d.Equal(where + " skin header", std::tie(a.hasSkinHeader, a.maxSkinWeightsPerVertex, a.maxSkinWeightsPerFace,
                                             a.skinBones),
            std::tie(b.hasSkinHeader, b.maxSkinWeightsPerVertex, b.maxSkinWeightsPerFace, b.skinBones));
    d.Equal(where + " bone count", a.skinWeights.size(), b.skinWeights.size());
    for (size_t i = 0; i < std::min(a.skinWeights.size(), b.skinWeights.size()); i++) {
        const std::string at = where + " bone " + std::to_string(i);
        d.Equal(at + " name", a.skinWeights[i].boneName, b.skinWeights[i].boneName);
        d.Equal(at + " vertices", a.skinWeights[i].vertices, b.skinWeights[i].vertices);
        compare_floats(d, at + " weights", a.skinWeights[i].weights, b.skinWeights[i].weights);
        d.Floats(at + " offset", &a.skinWeights[i].offset.m[0][0], &b.skinWeights[i].offset.m[0][0], 16);
    }
}

// Paths grow by "/" and the child's name, so each note names the frame where the difference sits.
void compare_frame(Differences& d, const std::string& where, const XFileFrame& a, const XFileFrame& b) {
    d.Equal(where + " name", a.name, b.name);
    d.Floats(where + " transform", &a.transform.m[0][0], &b.transform.m[0][0], 16);
    d.Equal(where + " mesh count", a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < std::min(a.meshes.size(), b.meshes.size()); i++)
        compare_mesh(d, where + " mesh " + std::to_string(i), a.meshes[i], b.meshes[i]);
    d.Equal(where + " child count", a.children.size(), b.children.size());
    for (size_t i = 0; i < std::min(a.children.size(), b.children.size()); i++)
        compare_frame(d, where + "/" + a.children[i].name, a.children[i], b.children[i]);
}

} // namespace

// Uses no tolerance, so every float in frames, meshes and animation keys must match bit for bit.
std::string TEST_CompareDocuments(const XFileDocument& a, const XFileDocument& b) {
    Differences d;
    d.Equal("frame count", a.frames.size(), b.frames.size());
    for (size_t i = 0; i < std::min(a.frames.size(), b.frames.size()); i++)
        compare_frame(d, "frame " + a.frames[i].name, a.frames[i], b.frames[i]);
    d.Equal("set count", a.animationSets.size(), b.animationSets.size());
    for (size_t i = 0; i < std::min(a.animationSets.size(), b.animationSets.size()); i++) {
        const XFileAnimationSet &x = a.animationSets[i], &y = b.animationSets[i];
        const std::string at = "set " + x.name;
        d.Equal(at + " name", x.name, y.name);
        d.Equal(at + " ticks", x.ticksPerSecond, y.ticksPerSecond);
        d.Equal(at + " animation count", x.animations.size(), y.animations.size());
        for (size_t j = 0; j < std::min(x.animations.size(), y.animations.size()); j++) {
            const XFileAnimation &p = x.animations[j], &q = y.animations[j];
            const std::string an = at + " animation " + p.name;
            d.Equal(an + " names", std::tie(p.name, p.frameName), std::tie(q.name, q.frameName));
            d.Equal(an + " options", std::tie(p.hasOptions, p.openClosed, p.positionQuality),
                    std::tie(q.hasOptions, q.openClosed, q.positionQuality));
            compare_floats(d, an + " rotation keys", p.rotationKeys, q.rotationKeys);
            compare_floats(d, an + " scale keys", p.scaleKeys, q.scaleKeys);
            compare_floats(d, an + " position keys", p.positionKeys, q.positionKeys);
            compare_floats(d, an + " matrix keys", p.matrixKeys, q.matrixKeys);
        }
    }
    return d.Text();
}

namespace {

// Stops after the sizes when they differ, because the vertex, index, attribute and adjacency
// buffers would then have different lengths.
void compare_containers(Differences& d, const std::string& where, const GfxMeshContainer* a,
                        const GfxMeshContainer* b) {
    d.Equal(where + " name", std::string(a->name ? a->name : ""), std::string(b->name ? b->name : ""));
    const GfxMesh *x = a->meshData.mesh, *y = b->meshData.mesh;
    d.Equal(where + " sizes", std::make_tuple(x->GetNumFaces(), x->GetNumVertices(), x->GetNumBytesPerVertex()),
            std::make_tuple(y->GetNumFaces(), y->GetNumVertices(), y->GetNumBytesPerVertex()));
    if (x->GetNumFaces() != y->GetNumFaces() || x->GetNumVertices() != y->GetNumVertices() ||
        x->GetNumBytesPerVertex() != y->GetNumBytesPerVertex())
        return;
    GfxVertexElement ex[GFX_MESH_MAX_ELEMENTS], ey[GFX_MESH_MAX_ELEMENTS];
    const u32 nx = x->GetDeclaration(ex), ny = y->GetDeclaration(ey);
    // Field by field: the elements' padding bytes hold whatever the stack had.
    auto fields = [](const GfxVertexElement* e, u32 n) {
        std::string text;
        for (u32 i = 0; i < n; i++)
            text += std::to_string(e[i].stream) + "," + std::to_string(e[i].offset) + "," +
                    std::to_string(int(e[i].type)) + "," + std::to_string(int(e[i].usage)) + "," +
                    std::to_string(int(e[i].usageIndex)) + ";";
        return text;
    };
    d.Equal(where + " declaration", fields(ex, nx), fields(ey, ny));
    // Vertices compared as floats (every element of these layouts is 4 bytes).
    const size_t words = (size_t)x->GetNumVertices() * x->GetNumBytesPerVertex() / 4;
    d.Floats(where + " vertex words", (const float*)x->GetVertexData(), (const float*)y->GetVertexData(), words);
    // Only the first differing index is noted.
    for (u32 i = 0; i < x->GetNumFaces() * 3; i++)
        if (x->GetIndex(i) != y->GetIndex(i)) {
            d.Note(where + " index " + std::to_string(i));
            break;
        }
    // Four bytes of attribute and twelve of adjacency (three u32) per face.
    if (std::memcmp(x->GetAttributes(), y->GetAttributes(), x->GetNumFaces() * 4) != 0)
        d.Note(where + " attributes");
    if (std::memcmp(a->adjacency, b->adjacency, x->GetNumFaces() * 12) != 0)
        d.Note(where + " adjacency");
    u32 tx, ty;
    x->GetAttributeTable(nullptr, &tx);
    y->GetAttributeTable(nullptr, &ty);
    d.Equal(where + " subsets", tx, ty);
    d.Equal(where + " material count", a->numMaterials, b->numMaterials);
    for (u32 i = 0; i < std::min(a->numMaterials, b->numMaterials); i++) {
        // Reads the whole GfxMaterial as floats, starting at its diffuse colour.
        d.Floats(where + " material", &a->materials[i].material.diffuse.x, &b->materials[i].material.diffuse.x,
                 sizeof(GfxMaterial) / 4);
        d.Equal(where + " texture",
                std::string(a->materials[i].textureFilename ? a->materials[i].textureFilename : "-"),
                std::string(b->materials[i].textureFilename ? b->materials[i].textureFilename : "-"));
    }
    d.Equal(where + " skinned", a->skinInfo != nullptr, b->skinInfo != nullptr);
    // Bones can only be compared when both containers have skin info; a mismatch was noted just
    // above.
    if (!a->skinInfo || !b->skinInfo)
        return;
    const GfxSkinInfo *sa = a->skinInfo, *sb = b->skinInfo;
    d.Equal(where + " bones", sa->GetNumBones(), sb->GetNumBones());
    for (u32 bone = 0; bone < std::min(sa->GetNumBones(), sb->GetNumBones()); bone++) {
        d.Equal(where + " bone name", std::string(sa->GetBoneName(bone)), std::string(sb->GetBoneName(bone)));
        d.Floats(where + " bone offset", &sa->GetBoneOffsetMatrix(bone)->m[0][0],
                 &sb->GetBoneOffsetMatrix(bone)->m[0][0], 16);
        const u32 n = sa->GetNumBoneInfluences(bone);
        d.Equal(where + " influence count", n, sb->GetNumBoneInfluences(bone));
        // Differing influence counts are noted and skipped, since the arrays below are sized from
        // a's count.
        if (n != sb->GetNumBoneInfluences(bone))
            continue;
        std::vector<u32> va(n), vb(n);
        std::vector<float> wa(n), wb(n);
        sa->GetBoneInfluence(bone, va.data(), wa.data());
        sb->GetBoneInfluence(bone, vb.data(), wb.data());
        d.Equal(where + " influence vertices", va, vb);
        compare_floats(d, where + " influence weights", wa, wb);
    }
}

// Walks both sibling chains in step, and their container chains likewise. Whatever remains in one
// chain after the other ends is reported once, as a frame count or container count note.
void compare_frames(Differences& d, const std::string& where, const GfxFrame* a, const GfxFrame* b) {
    for (; a && b; a = a->sibling, b = b->sibling) {
        const std::string at = where + "/" + (a->name ? a->name : "");
        d.Equal(at + " name", std::string(a->name ? a->name : ""), std::string(b->name ? b->name : ""));
        d.Floats(at + " matrix", &a->transformationMatrix.m[0][0], &b->transformationMatrix.m[0][0], 16);
        const GfxMeshContainer *ca = a->meshContainer, *cb = b->meshContainer;
        for (; ca && cb; ca = ca->nextMeshContainer, cb = cb->nextMeshContainer)
            compare_containers(d, at + " container", ca, cb);
        if (ca || cb)
            d.Note(at + " container count");
        compare_frames(d, at, a->firstChild, b->firstChild);
    }
    if (a || b)
        d.Note(where + " frame count");
}

} // namespace

// Applies the given tolerance to every float: frames and containers first, then the controllers.
// Each animation is sampled at 0, 0.1, 0.37 and 0.9 of its period, comparing the resulting scale,
// rotation and translation rather than the stored keys.
std::string TEST_CompareHierarchies(const LoadedMesh& a, const LoadedMesh& b, float tolerance) {
    Differences d(tolerance);
    compare_frames(d, "", a.root, b.root);
    d.Equal("controller", a.controller != nullptr, b.controller != nullptr);
    if (a.controller && b.controller) {
        d.Equal("set count", a.controller->GetNumAnimationSets(), b.controller->GetNumAnimationSets());
        for (u32 i = 0; i < std::min(a.controller->GetNumAnimationSets(), b.controller->GetNumAnimationSets());
             i++) {
            GfxAnimationSet *x, *y;
            a.controller->GetAnimationSet(i, &x);
            b.controller->GetAnimationSet(i, &y);
            d.Equal("set name", std::string(x->GetName()), std::string(y->GetName()));
            d.Equal("set period", x->GetPeriod(), y->GetPeriod());
            d.Equal("animation count", x->GetNumAnimations(), y->GetNumAnimations());
            for (u32 n = 0; n < std::min(x->GetNumAnimations(), y->GetNumAnimations()); n++)
                for (double t : {0.0, 0.1, 0.37, x->GetPeriod() * 0.9}) {
                    GfxVector3 s[2], p[2];
                    GfxQuaternion r[2];
                    x->GetSRT(t, n, &s[0], &r[0], &p[0]);
                    y->GetSRT(t, n, &s[1], &r[1], &p[1]);
                    d.Floats("pose scale", &s[0].x, &s[1].x, 3);
                    d.Floats("pose rotation", &r[0].x, &r[1].x, 4);
                    d.Floats("pose translation", &p[0].x, &p[1].x, 3);
                }
            x->Release();
            y->Release();
        }
    }
    return d.Text();
}
