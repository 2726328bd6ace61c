// The .x writer: one walk over the document into a sink that spells it as
// text or as binary tokens.
#include "gfx/xfile_writer.h"
#include "gfx/xfile_internal.h"

#include <charconv>
#include <cstring>

namespace {

// Templates of the objects that are not part of the original set, as their
// declarations read in text.
struct TemplateText {
    // Written after "template" in the text form and as a name token in the binary form.
    const char* name;
    // The identifier as 16 raw bytes, copied as stored by BinarySink::Template; TextSink writes
    // guidText instead.
    u8 guid[16];
    const char* guidText;
    // Member declarations in text syntax: words separated by spaces, with ';', '[' and ']'
    // standing alone or attached to a word. TextSink copies this whole, and BinarySink::Template
    // splits it into tokens.
    const char* members;
};

// GFX_WriteXFile picks entries by position: 0 and 1 when any mesh is skinned, and 2 when there are
// animation sets. The order of this table must stay as it is.
const TemplateText TEMPLATES[] = {
    {"XSkinMeshHeader",
     {0xce, 0x69, 0xf1, 0x3c, 0x7c, 0xff, 0xab, 0x44, 0x93, 0xc0, 0xf7, 0x8f, 0x62, 0xd1, 0x72, 0xe2},
     "3cf169ce-ff7c-44ab-93c0-f78f62d172e2",
     "WORD nMaxSkinWeightsPerVertex; WORD nMaxSkinWeightsPerFace; WORD nBones;"},
    {"SkinWeights",
     {0x3b, 0x12, 0x0d, 0x6f, 0xd2, 0xba, 0x67, 0x41, 0xa0, 0xd0, 0x80, 0x22, 0x4f, 0x25, 0xfa, 0xbb},
     "6f0d123b-bad2-4167-a0d0-80224f25fabb",
     "STRING transformNodeName; DWORD nWeights; array DWORD vertexIndices[nWeights]; "
     "array FLOAT weights[nWeights]; Matrix4x4 matrixOffset;"},
    {"AnimTicksPerSecond",
     {0x43, 0x5a, 0x41, 0x9e, 0xa6, 0x7b, 0x73, 0x4a, 0x87, 0x43, 0xb7, 0x3b, 0x47, 0xe8, 0x84, 0x76},
     "9e415a43-7ba6-4a73-8743-b73d47e88476",
     "DWORD AnimTicksPerSecond;"},
};

// Where a sink spells the document; separators and line breaks matter only
// to the text form.
class XSink {
public:
    virtual ~XSink() = default;
    // Starts an object of the given type. An empty name writes none, which is how nameless child
    // objects such as MeshNormals are opened. Each Open needs exactly one matching Close.
    virtual void Open(const char* type, const std::string& name) = 0;
    virtual void Close() = 0;
    // The separator is the text that follows the value in the text form, such as ',', ';' or ';;'.
    // The binary sink ignores it and collects the value into a list.
    virtual void Int(u32 value, const char* separator) = 0;
    virtual void Float(float value, const char* separator) = 0;
    virtual void String(const std::string& value) = 0;
    // Writes a reference to another object by its name, as an Animation does for the frame it
    // moves.
    virtual void Reference(const std::string& name) = 0;
    // Called only before the first Open, so every declaration precedes the objects.
    virtual void Template(const TemplateText& declaration) = 0;
    // A separator of the text form that follows no value (an item's end).
    virtual void Separator(const char*) {}
    // Ends the current line in the text form. The default does nothing, so the binary form ignores
    // layout.
    virtual void Line() {}
};

// Spells the document as indented text into the caller's string. Indent writes indentation lazily,
// at the first output of each line, so a run of Line calls leaves a single break and no line ends
// in spaces.
class TextSink : public XSink {
public:
    explicit TextSink(std::string* out) : m_out(out) {}
    // Open("Mesh", "Box") at depth 1 writes " Mesh Box {" and a newline, then raises the depth so
    // the object's contents sit one more space in.
    void Open(const char* type, const std::string& name) override {
        Indent();
        m_out->append(type);
        if (!name.empty()) {
            m_out->push_back(' ');
            m_out->append(name);
        }
        m_out->append(" {\n");
        m_indent++;
        m_lineStart = true;
    }
    // Line comes first so the brace starts a fresh line even when the last value left the line
    // open. The depth drops before Indent, so '}' lines up with its Open.
    void Close() override {
        Line();
        m_indent--;
        Indent();
        m_out->append("}\n");
        m_lineStart = true;
    }
    void Int(u32 value, const char* separator) override {
        Indent();
        // Sixteen characters hold the ten digits of the largest u32.
        char text[16];
        const auto result = std::to_chars(text, text + sizeof(text), value);
        m_out->append(text, result.ptr);
        m_out->append(separator);
    }
    void Float(float value, const char* separator) override {
        Indent();
        char text[32];
        // to_chars with no format or precision gives the shortest spelling that reads back to the
        // same float, which keeps the text form lossless.
        const auto result = std::to_chars(text, text + sizeof(text), value);
        m_out->append(text, result.ptr);
        m_out->append(separator);
    }
    void String(const std::string& value) override {
        Indent();
        m_out->push_back('"');
        // Each backslash and double quote gets a backslash in front, so C:\t.png is written as
        // "C:\\t.png", followed by the ';' that ends the member.
        for (char c : value) {
            if (c == '\\' || c == '"')
                m_out->push_back('\\');
            m_out->push_back(c);
        }
        m_out->append("\";");
        Line();
    }
    void Reference(const std::string& name) override {
        Indent();
        // The reference appears in braces and gets its own line.
        m_out->append("{ " + name + " }");
        Line();
    }
    void Template(const TemplateText& declaration) override {
        // Written without Indent, at the left margin, because declarations come before any object
        // is open.
        m_out->append("template ");
        m_out->append(declaration.name);
        m_out->append(" {\n <");
        m_out->append(declaration.guidText);
        m_out->append(">\n ");
        m_out->append(declaration.members);
        m_out->append("\n}\n\n");
    }
    void Separator(const char* text) override {
        Indent();
        m_out->append(text);
    }
    void Line() override {
        // Only a line with content gets a break, so a Close after a Line does not add a blank
        // line.
        if (!m_lineStart)
            m_out->push_back('\n');
        m_lineStart = true;
    }

private:
    // Writes one space per open object, and only at the start of a line.
    void Indent() {
        if (m_lineStart)
            m_out->append(m_indent, ' ');
        m_lineStart = false;
    }
    // Not owned; in GFX_WriteXFile both sinks point at the same body string.
    std::string* m_out;
    size_t m_indent = 0;
    bool m_lineStart = true;
};

// Spells the document as binary tokens, each a 2-byte code in the host's byte order. Consecutive
// Int calls collect into one integer list and consecutive Float calls into one float list. A list
// is written only when a value of the other kind arrives, a structural token is needed, or the
// sink is destroyed.
class BinarySink : public XSink {
public:
    BinarySink(std::string* out, u32 floatBits) : m_out(out), m_floatBits(floatBits) {}
    // Writes any list still pending. GFX_WriteXFile relies on this by ending the sink's scope
    // before it uses the body.
    ~BinarySink() override { Flush(); }
    void Open(const char* type, const std::string& name) override {
        // Pending values belong to the enclosing object, so they go out before the new object's
        // name.
        Flush();
        Name(type);
        if (!name.empty())
            Name(name);
        Token(0x0a);
    }
    void Close() override {
        Flush();
        Token(0x0b);
    }
    void Int(u32 value, const char*) override {
        // A pending float list is written before the first integer after it, so lists keep the
        // order of the calls; Float does the same the other way round.
        if (!m_floats.empty())
            Flush();
        m_ints.push_back(value);
    }
    void Float(float value, const char*) override {
        if (!m_ints.empty())
            Flush();
        m_floats.push_back(value);
    }
    void String(const std::string& value) override {
        Flush();
        Token(0x02);
        // A 4-byte length, then the bytes with no terminator, then the same token that ';' maps to
        // in Template.
        Word((u32)value.size());
        m_out->append(value);
        Token(0x14);
    }
    void Reference(const std::string& name) override {
        Flush();
        // The name is wrapped in the same opening and closing tokens that Open and Close use.
        Token(0x0a);
        Name(name);
        Token(0x0b);
    }
    void Template(const TemplateText& declaration) override {
        // There is no Flush here because templates are written before any value is buffered.
        Token(0x1f);
        Name(declaration.name);
        Token(0x0a);
        Token(0x05);
        m_out->append((const char*)declaration.guid, 16);
        // The member lines as tokens: keywords, names, array bounds, ';'.
        static const char* const KEYWORDS[] = {"WORD",   "DWORD", "FLOAT",  "DOUBLE",  "CHAR",    "UCHAR", "SWORD",
                                               "SDWORD", "VOID",  "STRING", "UNICODE", "CSTRING", "array"};
        const char* p = declaration.members;
        // For example, "array DWORD vertexIndices[nWeights];" gives keyword array, keyword DWORD,
        // name vertexIndices, the '[' token, name nWeights, the ']' token and the ';' token.
        while (*p) {
            if (*p == ' ') {
                p++;
            } else if (*p == ';' || *p == '[' || *p == ']') {
                Token(*p == ';' ? 0x14 : *p == '[' ? 0x0e : 0x0f);
                p++;
            } else {
                // A word runs up to the next space, ';', '[' or ']', or to the end of the string.
                const char* end = p;
                while (*end && *end != ' ' && *end != ';' && *end != '[' && *end != ']')
                    end++;
                const std::string word(p, end);
                u16 keyword = 0;
                // A word equal to one of the thirteen keywords gets 0x28 plus its index, so WORD
                // gets 0x28 and array gets 0x34. Any other word, such as Matrix4x4 or a member
                // name, is written as a name.
                for (u16 i = 0; i < 13; i++)
                    if (word == KEYWORDS[i])
                        keyword = (u16)(0x28 + i);
                if (keyword)
                    Token(keyword);
                else
                    Name(word);
                p = end;
            }
        }
        Token(0x0b);
    }

private:
    // Writes the code's two bytes in the host's byte order; Word does the same with four.
    void Token(u16 code) { m_out->append((const char*)&code, 2); }
    void Word(u32 value) { m_out->append((const char*)&value, 4); }
    // A name is its token, a 4-byte length, and its bytes without a terminator.
    void Name(const std::string& name) {
        Token(0x01);
        Word((u32)name.size());
        m_out->append(name);
    }
    // At most one list is non-empty here, because Int and Float flush the other kind first. Each
    // list goes out as its token, a 4-byte count of values, and the values.
    void Flush() {
        if (!m_ints.empty()) {
            Token(0x06);
            Word((u32)m_ints.size());
            m_out->append((const char*)m_ints.data(), m_ints.size() * 4);
            m_ints.clear();
        }
        if (!m_floats.empty()) {
            Token(0x07);
            Word((u32)m_floats.size());
            for (float value : m_floats) {
                // With 64-bit floats each value is widened to double, which holds every float
                // exactly. The count stays the number of values, not the number of bytes.
                if (m_floatBits == 64) {
                    const double wide = value;
                    m_out->append((const char*)&wide, 8);
                } else {
                    m_out->append((const char*)&value, 4);
                }
            }
            m_floats.clear();
        }
    }
    std::string* m_out;
    u32 m_floatBits;
    std::vector<u32> m_ints;
    std::vector<float> m_floats;
};

// Writes n items, each by `item` ending in `inner`, separated by ',', the last
// closed by ';' (the text form's array layout).
template <typename Item> void write_array(XSink& sink, size_t count, Item item) {
    // For a count of 3 the items end in ',', ',' and ';', each followed by a Line. An empty array
    // writes only a Line, leaving the layout as it would be after an item.
    for (size_t i = 0; i < count; i++) {
        item(i, i + 1 < count ? "," : ";");
        sink.Line();
    }
    if (count == 0)
        sink.Line();
}

// The sixteen values go in row order via m[i / 4][i % 4], so i = 6 is row 1, column 2. All but the
// last are followed by ',' and the last by end.
void write_matrix(XSink& sink, const GfxMatrix& m, const char* end) {
    for (int i = 0; i < 16; i++)
        sink.Float(m.m[i / 4][i % 4], i < 15 ? "," : end);
    sink.Line();
}

void write_material(XSink& sink, const XFileMaterial& material) {
    sink.Open("Material", material.name);
    // Face color has four components, while specular and emissive have three. Each component ends
    // in ';', and the last one ends in ';;' to close its group.
    for (int i = 0; i < 4; i++)
        sink.Float(material.faceColor[i], i < 3 ? ";" : ";;");
    sink.Line();
    sink.Float(material.power, ";");
    sink.Line();
    for (int i = 0; i < 3; i++)
        sink.Float(material.specularColor[i], i < 2 ? ";" : ";;");
    sink.Line();
    for (int i = 0; i < 3; i++)
        sink.Float(material.emissiveColor[i], i < 2 ? ";" : ";;");
    sink.Line();
    // The texture file is written as a child object only when it has a name.
    if (!material.textureFilename.empty()) {
        sink.Open("TextureFilename", "");
        sink.String(material.textureFilename);
        sink.Close();
    }
    sink.Close();
}

// Polygons as "n;a,b,c;" items.
void write_faces(XSink& sink, const std::vector<u32>& sizes, const std::vector<u32>& indices) {
    sink.Int((u32)sizes.size(), ";");
    sink.Line();
    // corner walks indices across all faces, so indices holds every face's corners back to back
    // and must hold at least the sum of sizes. For sizes {3, 4}, face 0 reads indices 0 to 2 and
    // face 1 reads indices 3 to 6.
    size_t corner = 0;
    write_array(sink, sizes.size(), [&](size_t face, const char* end) {
        // Each face is its corner count and then its corners, as in 3;0,1,2; followed by the ','
        // or ';' from write_array.
        sink.Int(sizes[face], ";");
        for (u32 i = 0; i < sizes[face]; i++, corner++)
            sink.Int(indices[corner], i + 1 < sizes[face] ? "," : ";");
        sink.Separator(end);
    });
}

void write_mesh(XSink& sink, const XFileMesh& mesh) {
    sink.Open("Mesh", mesh.name);
    // The vertex count leads, then each position is written x;y;z; followed by the array
    // separator.
    sink.Int((u32)mesh.positions.size(), ";");
    sink.Line();
    write_array(sink, mesh.positions.size(), [&](size_t i, const char* end) {
        sink.Float(mesh.positions[i].x, ";");
        sink.Float(mesh.positions[i].y, ";");
        sink.Float(mesh.positions[i].z, ";");
        sink.Separator(end);
    });
    write_faces(sink, mesh.faceSizes, mesh.faceIndices);
    if (mesh.hasNormals) {
        sink.Open("MeshNormals", "");
        sink.Int((u32)mesh.normals.size(), ";");
        sink.Line();
        write_array(sink, mesh.normals.size(), [&](size_t i, const char* end) {
            sink.Float(mesh.normals[i].x, ";");
            sink.Float(mesh.normals[i].y, ";");
            sink.Float(mesh.normals[i].z, ";");
            sink.Separator(end);
        });
        // Normal faces reuse the mesh's polygon sizes with their own index list, so
        // faceNormalIndices needs as many corners as faceIndices.
        write_faces(sink, mesh.faceSizes, mesh.faceNormalIndices);
        sink.Close();
    }
    if (!mesh.textureCoords.empty()) {
        sink.Open("MeshTextureCoords", "");
        sink.Int((u32)mesh.textureCoords.size(), ";");
        sink.Line();
        write_array(sink, mesh.textureCoords.size(), [&](size_t i, const char* end) {
            sink.Float(mesh.textureCoords[i].x, ";");
            sink.Float(mesh.textureCoords[i].y, ";");
            sink.Separator(end);
        });
        sink.Close();
    }
    if (mesh.hasVertexColors) {
        sink.Open("MeshVertexColors", "");
        sink.Int((u32)mesh.vertexColors.size(), ";");
        sink.Line();
        write_array(sink, mesh.vertexColors.size(), [&](size_t i, const char* end) {
            // The packed value holds alpha in its top byte, then red, green and blue. It is
            // written as the vertex index followed by r, g, b and a scaled to 0..1, so 0xff800000
            // gives about 0.502, 0, 0, 1.
            const u32 argb = mesh.vertexColors[i];
            sink.Int((u32)i, ";");
            sink.Float(((argb >> 16) & 0xff) / 255.0f, ";");
            sink.Float(((argb >> 8) & 0xff) / 255.0f, ";");
            sink.Float((argb & 0xff) / 255.0f, ";");
            sink.Float((argb >> 24) / 255.0f, ";");
            sink.Separator(end);
        });
        sink.Close();
    }
    if (!mesh.materials.empty()) {
        sink.Open("MeshMaterialList", "");
        sink.Int((u32)mesh.materials.size(), ";");
        sink.Line();
        sink.Int((u32)mesh.faceMaterials.size(), ";");
        sink.Line();
        // Each face's material index carries the array separator directly, so materials 0, 1, 0
        // are written as 0,1,0; across three lines.
        write_array(sink, mesh.faceMaterials.size(),
                    [&](size_t i, const char* end) { sink.Int(mesh.faceMaterials[i], end); });
        // Materials are written inline inside the list object, not as references.
        for (const XFileMaterial& material : mesh.materials)
            write_material(sink, material);
        sink.Close();
    }
    if (!mesh.declElements.empty()) {
        sink.Open("DeclData", "");
        sink.Int((u32)mesh.declElements.size(), ";");
        sink.Line();
        write_array(sink, mesh.declElements.size(), [&](size_t i, const char* end) {
            const XFileDeclElement& element = mesh.declElements[i];
            sink.Int(element.type, ";");
            sink.Int(element.method, ";");
            sink.Int(element.usage, ";");
            sink.Int(element.usageIndex, ";");
            sink.Separator(end);
        });
        // The data words follow the element declarations, with their own count.
        sink.Int((u32)mesh.declData.size(), ";");
        sink.Line();
        write_array(sink, mesh.declData.size(), [&](size_t i, const char* end) { sink.Int(mesh.declData[i], end); });
        sink.Close();
    }
    if (mesh.hasSkinHeader) {
        sink.Open("XSkinMeshHeader", "");
        // The three header values share one line, which Close ends.
        sink.Int(mesh.maxSkinWeightsPerVertex, ";");
        sink.Int(mesh.maxSkinWeightsPerFace, ";");
        sink.Int(mesh.skinBones, ";");
        sink.Close();
    }
    for (const XFileSkinWeights& skin : mesh.skinWeights) {
        sink.Open("SkinWeights", "");
        sink.String(skin.boneName);
        sink.Int((u32)skin.vertices.size(), ";");
        sink.Line();
        write_array(sink, skin.vertices.size(), [&](size_t i, const char* end) { sink.Int(skin.vertices[i], end); });
        // The weights array has no count of its own. It relies on weights having as many entries
        // as vertices, matching nWeights in the template.
        write_array(sink, skin.weights.size(), [&](size_t i, const char* end) { sink.Float(skin.weights[i], end); });
        write_matrix(sink, skin.offset, ";;");
        sink.Close();
    }
    sink.Close();
}

// Writes the transform first, then the meshes, then the child frames by recursion, so the output
// nests as the document does and the recursion is as deep as the frame tree.
void write_frame(XSink& sink, const XFileFrame& frame) {
    sink.Open("Frame", frame.name);
    sink.Open("FrameTransformMatrix", "");
    write_matrix(sink, frame.transform, ";;");
    sink.Close();
    for (const XFileMesh& mesh : frame.meshes)
        write_mesh(sink, mesh);
    for (const XFileFrame& child : frame.children)
        write_frame(sink, child);
    sink.Close();
}

// Writes nothing for an empty key list. The type comes from write_animation: 1 for scale keys and
// 2 for position keys.
void write_vector_keys(XSink& sink, u32 type, const std::vector<XFileVectorKey>& keys) {
    if (keys.empty())
        return;
    sink.Open("AnimationKey", "");
    sink.Int(type, ";");
    sink.Int((u32)keys.size(), ";");
    sink.Line();
    write_array(sink, keys.size(), [&](size_t i, const char* end) {
        sink.Int(keys[i].time, ";");
        // Each key is its time, the value count 3, and x, y, z separated by ',' and closed by
        // ';;'.
        sink.Int(3, ";");
        sink.Float(keys[i].value.x, ",");
        sink.Float(keys[i].value.y, ",");
        sink.Float(keys[i].value.z, ";;");
        sink.Separator(end);
    });
    sink.Close();
}

void write_animation(XSink& sink, const XFileAnimation& animation) {
    sink.Open("Animation", animation.name);
    // The animated frame is named by reference, before any key object.
    if (!animation.frameName.empty())
        sink.Reference(animation.frameName);
    if (animation.hasOptions) {
        sink.Open("AnimationOptions", "");
        sink.Int(animation.openClosed, ";");
        sink.Int(animation.positionQuality, ";");
        sink.Close();
    }
    if (!animation.rotationKeys.empty()) {
        const auto& keys = animation.rotationKeys;
        sink.Open("AnimationKey", "");
        // Rotation keys use type 0 and carry four values in w, x, y, z order.
        sink.Int(0, ";");
        sink.Int((u32)keys.size(), ";");
        sink.Line();
        write_array(sink, keys.size(), [&](size_t i, const char* end) {
            sink.Int(keys[i].time, ";");
            sink.Int(4, ";");
            sink.Float(keys[i].w, ",");
            sink.Float(keys[i].x, ",");
            sink.Float(keys[i].y, ",");
            sink.Float(keys[i].z, ";;");
            sink.Separator(end);
        });
        sink.Close();
    }
    // Key objects go out in type order 0, 1, 2, followed by the matrix keys of type 4.
    write_vector_keys(sink, 1, animation.scaleKeys);
    write_vector_keys(sink, 2, animation.positionKeys);
    if (!animation.matrixKeys.empty()) {
        const auto& keys = animation.matrixKeys;
        sink.Open("AnimationKey", "");
        sink.Int(4, ";");
        sink.Int((u32)keys.size(), ";");
        sink.Line();
        write_array(sink, keys.size(), [&](size_t i, const char* end) {
            sink.Int(keys[i].time, ";");
            // Each matrix key is its time, the value count 16, and the sixteen values from
            // write_matrix.
            sink.Int(16, ";");
            write_matrix(sink, keys[i].value, ";;");
            sink.Separator(end);
        });
        sink.Close();
    }
    sink.Close();
}

} // namespace

// Builds the 16-byte header in out, then builds the body separately, and finally appends the body
// either as is or through xfile_Deflate.
void GFX_WriteXFile(const XFileDocument& document, std::string* out) {
    const bool binary = document.format == XFILE_BINARY || document.format == XFILE_BINARY_COMPRESSED;
    const bool compressed = document.format == XFILE_TEXT_COMPRESSED || document.format == XFILE_BINARY_COMPRESSED;
    static const char* const FORMATS[] = {"txt ", "bin ", "tzip", "bzip"};
    // Text always declares 32-bit floats. Only binary output with floatBits 64 declares 64, so a
    // text document asking for 64 gets 0032.
    const u32 floatBits = binary && document.floatBits == 64 ? 64 : 32;
    out->assign("xof 030");
    // Minor version 2 writes 0302, and any other value writes 0303. The header is four 4-character
    // fields: "xof ", the version, the format code and the float size.
    out->push_back(document.minorVersion == 2 ? '2' : '3');
    // The format's value picks its code from FORMATS. A value past XFILE_BINARY_COMPRESSED writes
    // the text code, and since binary and compressed are both false for it, the body is text as
    // well.
    out->append(FORMATS[document.format <= XFILE_BINARY_COMPRESSED ? document.format : XFILE_TEXT]);
    out->append(floatBits == 64 ? "0064" : "0032");

    // The text body starts with a line break, so the objects begin on the line after the header.
    std::string body = binary ? "" : "\n";
    {
        // Both sinks are built, but only the chosen one is used. The unused BinarySink holds no
        // values, so its destructor writes nothing.
        TextSink text(&body);
        BinarySink tokens(&body, floatBits);
        XSink& sink = binary ? (XSink&)tokens : (XSink&)text;
        // A depth-first walk over all frames that stops at the first mesh with a skin header or
        // with skin weights.
        bool skinned = false;
        std::vector<const XFileFrame*> stack;
        for (const XFileFrame& frame : document.frames)
            stack.push_back(&frame);
        while (!stack.empty() && !skinned) {
            const XFileFrame* frame = stack.back();
            stack.pop_back();
            for (const XFileMesh& mesh : frame->meshes)
                skinned = skinned || mesh.hasSkinHeader || !mesh.skinWeights.empty();
            for (const XFileFrame& child : frame->children)
                stack.push_back(&child);
        }
        // All template declarations precede the first object. The skin templates are written only
        // for skinned documents, and the timing template only when there are animation sets.
        if (skinned) {
            sink.Template(TEMPLATES[0]);
            sink.Template(TEMPLATES[1]);
        }
        if (!document.animationSets.empty())
            sink.Template(TEMPLATES[2]);
        for (const XFileFrame& frame : document.frames)
            write_frame(sink, frame);
        for (const XFileAnimationSet& set : document.animationSets) {
            // Each animation set is preceded by its own AnimTicksPerSecond object.
            sink.Open("AnimTicksPerSecond", "");
            sink.Int(set.ticksPerSecond, ";");
            sink.Close();
            sink.Open("AnimationSet", set.name);
            for (const XFileAnimation& animation : set.animations)
                write_animation(sink, animation);
            sink.Close();
        }
    }
    // The block above has ended, so any values the binary sink held are now in body. Only the body
    // is compressed; the header stays plain.
    if (compressed)
        xfile_Deflate((const u8*)body.data(), body.size(), out);
    else
        out->append(body);
}
