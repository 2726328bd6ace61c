// The .x reader: header, decompression and the data objects the loader uses.
#include "gfx/xfile_internal.h"
#include "gfx/xfile_lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// The comparison ignores case but needs equal lengths, so "frame" matches "Frame" and "FrameX"
// does not.
bool same_name(std::string_view a, const char* b) {
    const size_t length = std::strlen(b);
    return a.size() == length && strncasecmp(a.data(), b, length) == 0;
}

// Bytes of each DeclData type, by the file's type number.
constexpr u32 DECL_TYPE_BYTES[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
// Type numbers at or past this count are refused by ReadIndex before DECL_TYPE_BYTES is indexed
// with them.
constexpr u32 DECL_TYPE_COUNT = sizeof(DECL_TYPE_BYTES) / sizeof(DECL_TYPE_BYTES[0]);
constexpr u32 DECL_USAGE_COUNT = 14;

// Maps a 0 to 1 channel onto 0 to 255 and clamps it; the negated comparison sends NaN and negative
// values to 0. Example: 0.5 * 255 = 127.5, which rounds to 128.
u32 color_byte(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return (u32)std::lround(value * 255.0f);
}

// Recursive descent over the lexer's tokens that fills the document. Each error goes through
// m_lex.Fail, which never returns, so a parse method returns only when its object was read whole.
class XFileParser {
public:
    XFileParser(XFileLexer& lexer, XFileDocument* document) : m_lex(lexer), m_doc(document) {}

    // A Mesh at the top level is wrapped in a frame with an identity transform. Named top-level
    // materials are kept for later references. AnimTicksPerSecond sets the rate for the animation
    // sets that come after it only.
    void ParseFile() {
        for (;;) {
            const XToken token = NextSkippingSeparators();
            if (token.kind == XT_END)
                break;
            if (token.kind != XT_NAME)
                m_lex.Fail("expected a template or a data object");
            if (same_name(token.text, "template")) {
                ParseTemplate();
            } else if (same_name(token.text, "Frame")) {
                // The frame is added first and then filled in place, so nested frames and meshes
                // are written directly into the document.
                m_doc->frames.emplace_back();
                ParseFrame(&m_doc->frames.back());
            } else if (same_name(token.text, "Mesh")) {
                XFileFrame frame;
                GFX_MatrixIdentity(&frame.transform);
                frame.meshes.emplace_back();
                ParseMesh(&frame.meshes.back());
                m_doc->frames.push_back(std::move(frame));
            } else if (same_name(token.text, "Material")) {
                XFileMaterial material;
                ParseMaterial(&material);
                // A material without a name cannot be referenced, so it is dropped.
                if (!material.name.empty())
                    m_materials.push_back(std::move(material));
            } else if (same_name(token.text, "AnimTicksPerSecond")) {
                OpenObject(nullptr);
                m_ticksPerSecond = ReadU32("ticks per second");
                if (m_ticksPerSecond == 0)
                    m_lex.Fail("zero animation ticks per second");
                CloseObjectSkippingChildren();
            } else if (same_name(token.text, "AnimationSet")) {
                m_doc->animationSets.emplace_back();
                ParseAnimationSet(&m_doc->animationSets.back());
            } else {
                SkipObject();
            }
        }
    }

private:
    // Tokens and numbers

    XToken NextSkippingSeparators() {
        // Commas and semicolons carry no meaning for this parser, so they are dropped before every
        // value it reads.
        while (m_lex.Peek().kind == XT_SEPARATOR)
            m_lex.Next();
        return m_lex.Next();
    }

    u32 ReadU32(const char* what) {
        const XToken token = NextSkippingSeparators();
        // The 64-bit token value must fit in u32; negative or larger values are refused, not
        // wrapped.
        if (token.kind != XT_INTEGER || token.integer < 0 || token.integer > 0xFFFFFFFFll)
            m_lex.Fail(std::string("expected ") + what);
        return (u32)token.integer;
    }

    float ReadFloat() {
        const XToken token = NextSkippingSeparators();
        if (token.kind == XT_FLOAT || token.kind == XT_INTEGER)
            return (float)token.number;
        // std::from_chars accepts "nan", "inf" and "infinity" in any case; the full-length check
        // refuses a name that only starts with one of them.
        if (token.kind == XT_NAME) { // "nan" and "inf" as a writer spells them
            double value = 0.0;
            auto [end, failure] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
            if (failure == std::errc() && end == token.text.data() + token.text.size())
                return (float)value;
        }
        m_lex.Fail("expected a number");
    }

    // A count of items that take at least numbersPerItem numbers each; a
    // count the rest of the file cannot hold is refused before anything is
    // allocated for it.
    u32 ReadCount(size_t numbersPerItem, const char* what) {
        const u32 count = ReadU32(what);
        // A number takes at least one byte in text and four in binary, so count × numbersPerItem
        // numbers must fit in the bytes left. Example: binary with 400 bytes left allows 100
        // numbers, so 34 vertices (102 numbers) are refused. The product is taken in u64 so it
        // cannot overflow.
        if (numbersPerItem > 0 && (u64)count * numbersPerItem > m_lex.Remaining() / m_lex.BytesPerNumber())
            m_lex.Fail(std::string(what) + " count " + std::to_string(count) + " past the end of the file");
        return count;
    }

    u32 ReadIndex(u32 limit, const char* what) {
        const u32 index = ReadU32(what);
        if (index >= limit)
            m_lex.Fail(std::string(what) + " " + std::to_string(index) + " past the " + std::to_string(limit) +
                       " there are");
        return index;
    }

    std::string ReadString() {
        const XToken token = NextSkippingSeparators();
        if (token.kind != XT_STRING)
            m_lex.Fail("expected a string");
        std::string text;
        text.reserve(token.text.size());
        for (size_t i = 0; i < token.text.size(); i++) {
            char c = token.text[i];
            if (c == '\\' && i + 1 < token.text.size() && (token.text[i + 1] == '\\' || token.text[i + 1] == '"'))
                c = token.text[++i];
            text.push_back(c);
        }
        return text;
    }

    // The 16 numbers are read row by row, filling row 0 first.
    void ReadMatrix(GfxMatrix* m) {
        for (int row = 0; row < 4; row++)
            for (int column = 0; column < 4; column++)
                m->m[row][column] = ReadFloat();
    }

    GfxVector3 ReadVector3() {
        GfxVector3 v;
        v.x = ReadFloat();
        v.y = ReadFloat();
        v.z = ReadFloat();
        return v;
    }

    // Objects

    // After the type: the optional name and GUID, then the opening brace.
    void OpenObject(std::string* name) {
        // Depth goes up here and down when NextChild or SkipBody consumes the closing brace, which
        // bounds how deep the parse methods recurse.
        if (++m_depth > XFILE_MAX_DEPTH)
            m_lex.Fail("objects nested deeper than " + std::to_string(XFILE_MAX_DEPTH));
        XToken token = m_lex.Next();
        // A number token is taken as the name only when it carries text.
        if (token.kind == XT_NAME || ((token.kind == XT_INTEGER || token.kind == XT_FLOAT) && !token.text.empty())) {
            if (name)
                name->assign(token.text);
            token = m_lex.Next();
        }
        // A GUID is accepted and not kept.
        if (token.kind == XT_GUID)
            token = m_lex.Next();
        if (token.kind != XT_OPEN_BRACE)
            m_lex.Fail("expected '{'");
    }

    // The next nested part of an object after its data: false at the closing
    // brace (consumed), true with a child object's type (isReference false)
    // or a reference's name (isReference true).
    bool NextChild(std::string_view* text, bool* isReference) {
        const XToken token = NextSkippingSeparators();
        switch (token.kind) {
        case XT_CLOSE_BRACE:
            // This balances the increment in OpenObject for this object.
            m_depth--;
            return false;
        case XT_NAME:
            *text = token.text;
            *isReference = false;
            return true;
        // A brace directly inside an object starts a reference, {name} or {GUID}; the name is
        // empty when only a GUID is given.
        case XT_OPEN_BRACE:
            *text = ReadReferenceBody();
            *isReference = true;
            return true;
        case XT_END:
            // Fail does not return, so neither case falls through.
            m_lex.Fail("file ends inside an object");
        default:
            m_lex.Fail("unexpected data in an object");
        }
    }

    // After the opening brace of a reference: the name and/or GUID, then '}'.
    std::string_view ReadReferenceBody() {
        std::string_view name;
        XToken token = m_lex.Next();
        if (token.kind == XT_NAME || ((token.kind == XT_INTEGER || token.kind == XT_FLOAT) && !token.text.empty())) {
            name = token.text;
            token = m_lex.Next();
        }
        if (token.kind == XT_GUID)
            token = m_lex.Next();
        if (token.kind != XT_CLOSE_BRACE)
            m_lex.Fail("bad reference");
        return name;
    }

    // After the opening brace: everything up to the matching closing brace.
    void SkipBody() {
        // Starts at 1 because the opening brace is already consumed. Nested braces are counted,
        // not parsed, so an unknown object of any shape is skipped, and nesting inside it does not
        // count against XFILE_MAX_DEPTH.
        u32 level = 1;
        while (level > 0) {
            const XToken token = m_lex.Next();
            if (token.kind == XT_OPEN_BRACE)
                level++;
            else if (token.kind == XT_CLOSE_BRACE)
                level--;
            else if (token.kind == XT_END)
                m_lex.Fail("file ends inside an object");
        }
        m_depth--;
    }

    void SkipObject() {
        OpenObject(nullptr);
        SkipBody();
    }

    // NextChild has already read a reference whole, so only a child object is left to skip.
    void SkipChild(bool isReference) {
        if (!isReference)
            SkipObject();
    }

    void CloseObjectSkippingChildren() {
        std::string_view text;
        bool isReference;
        while (NextChild(&text, &isReference))
            SkipChild(isReference);
    }

    // Only the template's name is kept. Its members are passed over token by token up to the first
    // closing brace, so any brace or string inside counts as broken.
    void ParseTemplate() {
        const XToken name = m_lex.Next();
        if (name.kind != XT_NAME)
            m_lex.Fail("template without a name");
        if (m_lex.Next().kind != XT_OPEN_BRACE)
            m_lex.Fail("expected '{' after the template name");
        for (;;) {
            const XToken token = m_lex.Next();
            if (token.kind == XT_CLOSE_BRACE)
                break;
            if (token.kind == XT_END || token.kind == XT_OPEN_BRACE || token.kind == XT_STRING)
                m_lex.Fail("broken template");
        }
        m_doc->templates.emplace_back(name.text);
    }

    void ParseFrame(XFileFrame* frame) {
        // Set before anything is read, so a frame without FrameTransformMatrix keeps the identity;
        // if several are given, the last one wins.
        GFX_MatrixIdentity(&frame->transform);
        OpenObject(&frame->name);
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            // References inside a frame are ignored.
            if (isReference)
                continue;
            if (same_name(type, "FrameTransformMatrix")) {
                OpenObject(nullptr);
                ReadMatrix(&frame->transform);
                CloseObjectSkippingChildren();
            } else if (same_name(type, "Mesh")) {
                frame->meshes.emplace_back();
                ParseMesh(&frame->meshes.back());
            } else if (same_name(type, "Frame")) {
                frame->children.emplace_back();
                ParseFrame(&frame->children.back());
            } else {
                SkipObject();
            }
        }
    }

    void ParseMesh(XFileMesh* mesh) {
        OpenObject(&mesh->name);
        // The vertex count is checked at three numbers per vertex before positions is resized.
        const u32 vertices = ReadCount(3, "vertex");
        mesh->positions.resize(vertices);
        for (GfxVector3& position : mesh->positions)
            position = ReadVector3();
        const u32 faces = ReadCount(1, "face");
        mesh->faceSizes.resize(faces);
        // ReadCount checked faces at only one number each, so a reserve of three corners per face
        // is capped by what the rest of the file can hold.
        mesh->faceIndices.reserve(std::min<size_t>((size_t)faces * 3, m_lex.Remaining() / m_lex.BytesPerNumber()));
        for (u32& corners : mesh->faceSizes) {
            // Each face's corner count is also checked against the bytes left, which bounds the
            // indices read for that face.
            corners = ReadCount(1, "face corner");
            for (u32 i = 0; i < corners; i++)
                mesh->faceIndices.push_back(ReadIndex(vertices, "vertex index"));
        }
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            if (isReference)
                continue;
            if (same_name(type, "MeshNormals"))
                ParseNormals(mesh);
            else if (same_name(type, "MeshTextureCoords"))
                ParseTextureCoords(mesh);
            else if (same_name(type, "MeshVertexColors"))
                ParseVertexColors(mesh);
            else if (same_name(type, "MeshMaterialList"))
                ParseMaterialList(mesh);
            else if (same_name(type, "DeclData"))
                ParseDeclData(mesh);
            else if (same_name(type, "XSkinMeshHeader"))
                ParseSkinHeader(mesh);
            else if (same_name(type, "SkinWeights"))
                ParseSkinWeights(mesh);
            else
                SkipObject();
        }
    }

    // Normals have their own index list, faceNormalIndices, which runs parallel to faceIndices:
    // the face count and each face's corner count must match the mesh.
    void ParseNormals(XFileMesh* mesh) {
        OpenObject(nullptr);
        const u32 count = ReadCount(3, "normal");
        mesh->normals.resize(count);
        for (GfxVector3& normal : mesh->normals)
            normal = ReadVector3();
        const u32 faces = ReadCount(1, "normal face");
        if (faces != mesh->faceSizes.size())
            m_lex.Fail("MeshNormals has " + std::to_string(faces) + " faces, the mesh " +
                       std::to_string(mesh->faceSizes.size()));
        // Cleared so that a second MeshNormals in the same mesh replaces the first one.
        mesh->faceNormalIndices.clear();
        mesh->faceNormalIndices.reserve(mesh->faceIndices.size());
        for (u32 face = 0; face < faces; face++) {
            const u32 corners = ReadU32("normal face size");
            if (corners != mesh->faceSizes[face])
                m_lex.Fail("normal face " + std::to_string(face) + " has " + std::to_string(corners) +
                           " corners, the mesh face " + std::to_string(mesh->faceSizes[face]));
            for (u32 i = 0; i < corners; i++)
                mesh->faceNormalIndices.push_back(ReadIndex(count, "normal index"));
        }
        mesh->hasNormals = true;
        CloseObjectSkippingChildren();
    }

    void ParseTextureCoords(XFileMesh* mesh) {
        OpenObject(nullptr);
        const u32 count = ReadCount(2, "texture coordinate");
        // Texture coordinates belong to vertices, so the count must equal the vertex count
        // exactly.
        if (count != mesh->positions.size())
            m_lex.Fail("MeshTextureCoords has " + std::to_string(count) + " coordinates for " +
                       std::to_string(mesh->positions.size()) + " vertices");
        mesh->textureCoords.resize(count);
        for (GfxVector2& uv : mesh->textureCoords) {
            uv.x = ReadFloat();
            uv.y = ReadFloat();
        }
        CloseObjectSkippingChildren();
    }

    void ParseVertexColors(XFileMesh* mesh) {
        OpenObject(nullptr);
        // Five numbers per entry: a vertex index and RGBA. Vertices without an entry stay opaque
        // white, and a vertex listed twice keeps its last colour.
        const u32 count = ReadCount(5, "vertex colour");
        const u32 vertices = (u32)mesh->positions.size();
        mesh->vertexColors.assign(vertices, 0xFFFFFFFFu);
        for (u32 i = 0; i < count; i++) {
            const u32 vertex = ReadIndex(vertices, "coloured vertex");
            float rgba[4];
            for (float& channel : rgba)
                channel = ReadFloat();
            mesh->vertexColors[vertex] =
                GFX_ColorArgb(color_byte(rgba[3]), color_byte(rgba[0]), color_byte(rgba[1]), color_byte(rgba[2]));
        }
        mesh->hasVertexColors = true;
        CloseObjectSkippingChildren();
    }

    void ParseMaterialList(XFileMesh* mesh) {
        OpenObject(nullptr);
        const u32 count = ReadCount(1, "material");
        const u32 faces = (u32)mesh->faceSizes.size();
        // Fewer face indices than faces is allowed and filled in below; more is refused.
        const u32 indices = ReadCount(1, "material index");
        if (indices > faces)
            m_lex.Fail("MeshMaterialList has " + std::to_string(indices) + " face indices for " +
                       std::to_string(faces) + " faces");
        mesh->faceMaterials.resize(indices);
        for (u32& material : mesh->faceMaterials)
            material = ReadIndex(count, "material index");
        mesh->materials.clear();
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            if (isReference) {
                // A reference puts a copy of the newest named material into the mesh.
                mesh->materials.push_back(FindMaterial(type));
            } else if (same_name(type, "Material")) {
                XFileMaterial material;
                ParseMaterial(&material);
                if (!material.name.empty())
                    m_materials.push_back(material);
                mesh->materials.push_back(std::move(material));
            } else {
                SkipObject();
            }
        }
        if (mesh->materials.size() != count)
            m_lex.Fail("MeshMaterialList names " + std::to_string(count) + " materials and holds " +
                       std::to_string(mesh->materials.size()));
        // Faces past the listed ones take the last listed material.
        if (count > 0 && faces > indices)
            mesh->faceMaterials.resize(faces, indices > 0 ? mesh->faceMaterials.back() : 0);
        if (count == 0)
            mesh->faceMaterials.clear();
    }

    XFileMaterial FindMaterial(std::string_view name) {
        // The search runs from the newest material, so a later material with the same name hides
        // an earlier one; names match exactly, with case.
        for (size_t i = m_materials.size(); i-- > 0;)
            if (m_materials[i].name == name)
                return m_materials[i];
        m_lex.Fail("reference to an unknown material \"" + std::string(name) + "\"");
    }

    void ParseMaterial(XFileMaterial* material) {
        OpenObject(&material->name);
        // The fixed numbers come first, in this order, and child objects follow them.
        for (float& channel : material->faceColor)
            channel = ReadFloat();
        material->power = ReadFloat();
        for (float& channel : material->specularColor)
            channel = ReadFloat();
        for (float& channel : material->emissiveColor)
            channel = ReadFloat();
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            // Only TextureFilename children are read; if there are several, the last one wins.
            if (!isReference && same_name(type, "TextureFilename")) {
                OpenObject(nullptr);
                material->textureFilename = ReadString();
                CloseObjectSkippingChildren();
            } else {
                SkipChild(isReference);
            }
        }
    }

    void ParseDeclData(XFileMesh* mesh) {
        OpenObject(nullptr);
        // Four numbers per element: type, method, usage and usage index.
        const u32 count = ReadCount(4, "vertex element");
        mesh->declElements.resize(count);
        u32 stride = 0;
        for (XFileDeclElement& element : mesh->declElements) {
            element.type = ReadIndex(DECL_TYPE_COUNT, "vertex element type");
            element.method = ReadU32("vertex element method");
            element.usage = ReadIndex(DECL_USAGE_COUNT, "vertex element usage");
            element.usageIndex = ReadU32("vertex element usage index");
            // Stride is the bytes per vertex. Example: an element of type 2 (12 bytes) and one of
            // type 1 (8 bytes) give 20.
            stride += DECL_TYPE_BYTES[element.type];
        }
        const u32 words = ReadCount(1, "vertex data word");
        // The data is u32 words, so words × 4 must equal the stride times the vertex count,
        // computed in u64. Example: a stride of 20 with 10 vertices needs 50 words.
        if ((u64)words * 4 != (u64)stride * mesh->positions.size())
            m_lex.Fail("DeclData holds " + std::to_string(words) + " words, its elements need " +
                       std::to_string((u64)stride / 4 * mesh->positions.size()));
        mesh->declData.resize(words);
        for (u32& word : mesh->declData)
            word = ReadU32("vertex data word");
        CloseObjectSkippingChildren();
    }

    u16 ReadU16(const char* what) {
        const u32 value = ReadU32(what);
        if (value > 0xFFFF)
            m_lex.Fail(std::string(what) + " past 65535");
        return (u16)value;
    }

    void ParseSkinHeader(XFileMesh* mesh) {
        OpenObject(nullptr);
        // Each header value must fit in 16 bits.
        mesh->maxSkinWeightsPerVertex = ReadU16("weights per vertex");
        mesh->maxSkinWeightsPerFace = ReadU16("weights per face");
        mesh->skinBones = ReadU16("bone count");
        mesh->hasSkinHeader = true;
        CloseObjectSkippingChildren();
    }

    void ParseSkinWeights(XFileMesh* mesh) {
        OpenObject(nullptr);
        XFileSkinWeights skin;
        skin.boneName = ReadString();
        // Two numbers per entry: a vertex index and its weight.
        const u32 count = ReadCount(2, "skin weight");
        const u32 vertices = (u32)mesh->positions.size();
        skin.vertices.resize(count);
        for (u32& vertex : skin.vertices) {
            // The index is checked here rather than through ReadIndex so that the error can name
            // the bone.
            vertex = ReadU32("weighted vertex");
            if (vertex >= vertices)
                m_lex.Fail("SkinWeights \"" + skin.boneName + "\": vertex index " + std::to_string(vertex) +
                           " past the " + std::to_string(vertices) + " vertices");
        }
        skin.weights.resize(count);
        for (float& weight : skin.weights)
            weight = ReadFloat();
        // The offset matrix follows the weights.
        ReadMatrix(&skin.offset);
        mesh->skinWeights.push_back(std::move(skin));
        CloseObjectSkippingChildren();
    }

    void ParseAnimationSet(XFileAnimationSet* set) {
        OpenObject(&set->name);
        // Uses the rate read so far in the file; an AnimTicksPerSecond that comes later does not
        // change this set.
        set->ticksPerSecond = m_ticksPerSecond;
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            if (!isReference && same_name(type, "Animation")) {
                set->animations.emplace_back();
                ParseAnimation(&set->animations.back());
            } else {
                SkipChild(isReference);
            }
        }
    }

    void ParseAnimation(XFileAnimation* animation) {
        OpenObject(&animation->name);
        std::string_view type;
        bool isReference;
        while (NextChild(&type, &isReference)) {
            if (isReference) {
                // Only the first reference names the animated frame; any later reference is
                // ignored.
                if (animation->frameName.empty())
                    animation->frameName.assign(type);
            } else if (same_name(type, "AnimationKey")) {
                ParseAnimationKey(animation);
            } else if (same_name(type, "AnimationOptions")) {
                OpenObject(nullptr);
                animation->openClosed = ReadU32("open or closed");
                animation->positionQuality = ReadU32("position quality");
                animation->hasOptions = true;
                CloseObjectSkippingChildren();
            } else {
                SkipObject();
            }
        }
    }

    void ParseAnimationKey(XFileAnimation* animation) {
        OpenObject(nullptr);
        // Type 0 holds rotation quaternions, 1 scales, 2 positions, and 3 and 4 matrices.
        const u32 type = ReadU32("key type");
        if (type > 4)
            m_lex.Fail("unknown animation key type " + std::to_string(type));
        // Example: type 0 has 4 values, so each key takes 2 + 4 = 6 numbers in the count check;
        // type 3 has 16 values, so each key takes 18.
        const u32 values = type == 0 ? 4 : type <= 2 ? 3 : 16;
        const u32 count = ReadCount(2 + values, "animation key");
        for (u32 i = 0; i < count; i++) {
            const u32 time = ReadU32("key time");
            const u32 given = ReadU32("key value count");
            if (given != values)
                m_lex.Fail("animation key of type " + std::to_string(type) + " with " + std::to_string(given) +
                           " values");
            if (type == 0) {
                XFileQuaternionKey key;
                key.time = time;
                key.w = ReadFloat();
                key.x = ReadFloat();
                key.y = ReadFloat();
                key.z = ReadFloat();
                animation->rotationKeys.push_back(key);
            } else if (type <= 2) {
                // Type 1 goes to the scale keys and type 2 to the position keys.
                const XFileVectorKey key{time, ReadVector3()};
                (type == 1 ? animation->scaleKeys : animation->positionKeys).push_back(key);
            } else {
                XFileMatrixKey key;
                key.time = time;
                ReadMatrix(&key.value);
                animation->matrixKeys.push_back(key);
            }
        }
        CloseObjectSkippingChildren();
    }

    XFileLexer& m_lex;
    XFileDocument* m_doc;
    // Number of objects currently open.
    u32 m_depth = 0;
    // Used until an AnimTicksPerSecond object is read.
    u32 m_ticksPerSecond = XFILE_DEFAULT_TICKS_PER_SECOND;
    std::vector<XFileMaterial> m_materials; // named materials, for references
};

// The 16-byte header has four four-byte fields: magic, version, format and float size; each must
// match one known spelling exactly.
bool read_header(const u8* data, size_t size, XFileDocument* document, std::string* error) {
    if (size < XFILE_HEADER_SIZE || std::memcmp(data, "xof ", 4) != 0) {
        *error = size == 0 ? "empty file" : "not a .x file";
        return false;
    }
    if (std::memcmp(data + 4, "0302", 4) == 0)
        document->minorVersion = 2;
    else if (std::memcmp(data + 4, "0303", 4) == 0)
        document->minorVersion = 3;
    else {
        *error = "unknown .x version";
        return false;
    }
    if (std::memcmp(data + 8, "txt ", 4) == 0)
        document->format = XFILE_TEXT;
    else if (std::memcmp(data + 8, "bin ", 4) == 0)
        document->format = XFILE_BINARY;
    else if (std::memcmp(data + 8, "tzip", 4) == 0)
        document->format = XFILE_TEXT_COMPRESSED;
    else if (std::memcmp(data + 8, "bzip", 4) == 0)
        document->format = XFILE_BINARY_COMPRESSED;
    else {
        *error = "unknown .x format";
        return false;
    }
    if (std::memcmp(data + 12, "0032", 4) == 0)
        document->floatBits = 32;
    else if (std::memcmp(data + 12, "0064", 4) == 0)
        document->floatBits = 64;
    else {
        *error = "unknown float size";
        return false;
    }
    return true;
}

} // namespace

// Resets the document, reads the header, inflates a compressed body, then lexes and parses it. An
// empty error text means success. On failure, whatever was parsed before the error stays in the
// document.
bool GFX_ReadXFile(const void* data, size_t size, XFileDocument* document, char* error, size_t errorCapacity) {
    *document = XFileDocument();
    std::string why;
    try {
        const u8* bytes = (const u8*)data;
        if (read_header(bytes, size, document, &why)) {
            std::vector<u8> inflated;
            const u8* body = bytes + XFILE_HEADER_SIZE;
            // read_header only succeeds when size is at least the header size, so this subtraction
            // cannot wrap.
            size_t bodySize = size - XFILE_HEADER_SIZE;
            const bool compressed =
                document->format == XFILE_TEXT_COMPRESSED || document->format == XFILE_BINARY_COMPRESSED;
            // For the compressed forms the lexer reads the inflated buffer, which lives until the
            // end of this block, past both the lexer and the parser.
            if (!compressed || xfile_Inflate(body, bodySize, &inflated, &why)) {
                if (compressed) {
                    body = inflated.data();
                    bodySize = inflated.size();
                }
                const bool binary = document->format == XFILE_BINARY || document->format == XFILE_BINARY_COMPRESSED;
                XFileLexer lexer(body, bodySize, binary, document->floatBits);
                XFileParser(lexer, document).ParseFile();
            }
        }
    } catch (const XFileError& failure) {
        why = failure.what();
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    // snprintf truncates the text to fit errorCapacity and terminates it; on success it writes an
    // empty string.
    if (error && errorCapacity)
        std::snprintf(error, errorCapacity, "%s", why.c_str());
    return why.empty();
}
