// .x mesh files as data: the document the reader fills and the writer
// writes. The mesh hierarchy loader (frame_hierarchy.h) builds frames, mesh
// objects, skins and animation sets from it; tools and tests that make .x
// files fill one and hand it to the writer (xfile_writer.h).
//
// Files read: the header "xof 0302" or "xof 0303" with the formats "txt ",
// "bin " (32- or 64-bit floats, "0032" / "0064") and the compressed "tzip" /
// "bzip" (MSZIP: raw deflate blocks of at most 32 KiB, each inflated with the
// output before it as its dictionary). Template declarations are read and
// their names kept; data objects the loader has no use for are skipped with
// everything nested in them. Objects read:
//   Frame (FrameTransformMatrix, Mesh, Frame children), Mesh (polygons, with
//   MeshNormals, MeshTextureCoords, MeshVertexColors, MeshMaterialList of
//   Material objects or {Name} references to earlier ones, Material with
//   TextureFilename, DeclData, XSkinMeshHeader, SkinWeights), AnimTicksPerSecond
//   (applies to the animation sets after it; 4800 before any), AnimationSet
//   with Animation objects ({FrameName}, AnimationKey of rotation, scale,
//   position or matrix keys, AnimationOptions).
// Meshes outside any frame become unnamed top-level frames holding them.
//
// Every count, index and reference is checked against what it counts or
// names, and objects nest at most XFILE_MAX_DEPTH deep; a file that breaks a
// rule is refused as a whole with the reason.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

#include <string>
#include <vector>

constexpr u32 XFILE_MAX_DEPTH = 64;
// Ticks per second of animation keys when the file gives none.
constexpr u32 XFILE_DEFAULT_TICKS_PER_SECOND = 4800;

struct XFileMaterial {
    std::string name;            // empty for an unnamed inline material
    float faceColor[4];          // r, g, b, a
    float power;
    float specularColor[3];      // r, g, b
    float emissiveColor[3];
    std::string textureFilename; // empty without TextureFilename; as written
};

// One element of DeclData, with the file's numbering of types and usages
// (type 0 FLOAT1 ... 16 FLOAT16_4; usage 0 POSITION ... 13 SAMPLE).
struct XFileDeclElement {
    u32 type, method, usage, usageIndex;
};

struct XFileSkinWeights {
    std::string boneName;        // the frame the bone follows
    std::vector<u32> vertices;   // indices into the mesh's positions
    std::vector<float> weights;  // one per vertex index
    GfxMatrix offset;            // mesh space to bone space
};

struct XFileMesh {
    std::string name;
    std::vector<GfxVector3> positions;
    // Polygons: faceSizes[f] corners each, their position indices one after
    // the other in faceIndices.
    std::vector<u32> faceSizes;
    std::vector<u32> faceIndices;
    // MeshNormals: normal indices per corner, in the shape of faceIndices.
    bool hasNormals = false;
    std::vector<GfxVector3> normals;
    std::vector<u32> faceNormalIndices;
    std::vector<GfxVector2> textureCoords; // one per position, or none
    bool hasVertexColors = false;
    std::vector<u32> vertexColors;         // ARGB per position (opaque white where unset)
    // MeshMaterialList: a material index per polygon (empty without a list).
    std::vector<u32> faceMaterials;
    std::vector<XFileMaterial> materials;
    std::vector<XFileDeclElement> declElements;
    std::vector<u32> declData;             // per position, the elements in order
    bool hasSkinHeader = false;
    u16 maxSkinWeightsPerVertex = 0, maxSkinWeightsPerFace = 0, skinBones = 0;
    std::vector<XFileSkinWeights> skinWeights;
};

struct XFileFrame {
    std::string name;
    GfxMatrix transform;         // identity without FrameTransformMatrix
    std::vector<XFileMesh> meshes;
    std::vector<XFileFrame> children;
};

struct XFileVectorKey {
    u32 time;
    GfxVector3 value;
};
// Rotation keys as the file holds them: w first, then x, y, z.
struct XFileQuaternionKey {
    u32 time;
    float w, x, y, z;
};
struct XFileMatrixKey {
    u32 time;
    GfxMatrix value;
};

struct XFileAnimation {
    std::string name;
    std::string frameName;       // the {Name} reference; empty when none
    std::vector<XFileQuaternionKey> rotationKeys;
    std::vector<XFileVectorKey> scaleKeys;
    std::vector<XFileVectorKey> positionKeys;
    std::vector<XFileMatrixKey> matrixKeys;
    bool hasOptions = false;
    u32 openClosed = 1, positionQuality = 1;
};

struct XFileAnimationSet {
    std::string name;
    u32 ticksPerSecond = XFILE_DEFAULT_TICKS_PER_SECOND;
    std::vector<XFileAnimation> animations;
};

enum XFileFormat : u32 {
    XFILE_TEXT,
    XFILE_BINARY,
    XFILE_TEXT_COMPRESSED,
    XFILE_BINARY_COMPRESSED,
};

struct XFileDocument {
    u32 minorVersion = 3;        // 2 or 3
    XFileFormat format = XFILE_TEXT;
    u32 floatBits = 32;          // 32 or 64
    std::vector<std::string> templates; // names of the declared templates, in order
    std::vector<XFileFrame> frames;     // top-level frames in file order
    std::vector<XFileAnimationSet> animationSets;
};

// Reads a whole file image. False with the reason in error (for a console
// line) when the file is refused; the document is then unspecified.
bool GFX_ReadXFile(const void* data, size_t size, XFileDocument* document, char* error, size_t errorCapacity);
