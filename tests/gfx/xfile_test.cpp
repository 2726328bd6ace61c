// The .x reader and writer: every form of one document reads back the same,
// compressed files across several blocks, and the files it must refuse.
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// EXPECT rather than ASSERT, so a refusal reports the reader's error text and the document is
// still returned for the remaining checks.
XFileDocument Read(const std::string& bytes) {
    XFileDocument document;
    char error[256];
    EXPECT_TRUE(GFX_ReadXFile(bytes.data(), bytes.size(), &document, error, sizeof(error))) << error;
    return document;
}

// The document is taken by value, so setting the format and float size leaves the caller's
// document unchanged.
std::string Write(XFileDocument document, XFileFormat format, u32 floatBits = 32) {
    document.format = format;
    document.floatBits = floatBits;
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    return bytes;
}

TEST(XFile, EveryFormReadsBackTheSameDocument) {
    const XFileDocument tube = TEST_MakeSkinnedTube(6, 5, 4);
    struct Form {
        XFileFormat format;
        u32 floatBits;
        const char* header;
    };
    // Each header is 16 bytes: "xof ", the version, a four-character format, then the float size.
    const Form forms[] = {
        {XFILE_TEXT, 32, "xof 0303txt 0032"},  {XFILE_BINARY, 32, "xof 0303bin 0032"},
        {XFILE_BINARY, 64, "xof 0303bin 0064"}, {XFILE_TEXT_COMPRESSED, 32, "xof 0303tzip0032"},
        {XFILE_BINARY_COMPRESSED, 32, "xof 0303bzip0032"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.header);
        const std::string bytes = Write(tube, form.format, form.floatBits);
        ASSERT_EQ(bytes.substr(0, 16), form.header);
        const XFileDocument back = Read(bytes);
        EXPECT_EQ(back.format, form.format);
        EXPECT_EQ(back.floatBits, form.floatBits);
        // TEST_CompareDocuments returns an empty string for documents that match.
        EXPECT_EQ(TEST_CompareDocuments(tube, back), "");
        // The skinning and timing templates are declared, in every form.
        EXPECT_EQ(back.templates, (std::vector<std::string>{"XSkinMeshHeader", "SkinWeights", "AnimTicksPerSecond"}));
    }
}

TEST(XFile, CompressedFilesSpanSeveralBlocksWithTheirDictionary) {
    // Large enough for several 32 KiB blocks; each block's stream refers back
    // into the block before it, so a reader that dropped the dictionary
    // between blocks would fail here.
    const XFileDocument tube = TEST_MakeSkinnedTube(60, 24, 12);
    for (XFileFormat format : {XFILE_TEXT_COMPRESSED, XFILE_BINARY_COMPRESSED}) {
        const std::string bytes = Write(tube, format);
        u32 blocks = 0;
        // Blocks start after the 16-byte header and a 4-byte stated size. In each block the packed
        // length is the 16-bit word at bytes 2 and 3, and it counts the bytes after that word. For
        // example, a packed length of 100 at pos 20 puts the next block at 124.
        for (size_t pos = 20; pos + 4 <= bytes.size(); blocks++) {
            u16 packed;
            std::memcpy(&packed, bytes.data() + pos + 2, 2);
            pos += 4 + packed;
        }
        // Three or more blocks mean the dictionary is carried across at least two block
        // boundaries.
        EXPECT_GE(blocks, 3u);
        EXPECT_EQ(TEST_CompareDocuments(tube, Read(bytes)), "");
    }
}

TEST(XFile, TextSyntaxAsExportersWriteIt) {
    // Comments of both kinds, separators in any mix, a named material at the
    // top level referred to by name (with a GUID), polygons of four and five
    // corners, a GUID after an object name, and names with dashes.
    const std::string text = "xof 0302txt 0064\n"
                             "# a comment\n"
                             "template Custom { <01234567-89ab-cdef-0123-456789abcdef> DWORD a; [...] }\n"
                             "Material Red-Paint <01234567-89ab-cdef-0123-456789abcdef> {\n"
                             "  1.0;0.0;0.0;1.0;; 5.0; 0;0;0;; 0.0,0.0,0.0;;\n"
                             "  TextureFilename { \"maps\\\\red \\\"a\\\".png\"; }\n"
                             "}\n"
                             "Frame Box-01 { // frame\n"
                             "  Mesh {\n"
                             "    5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0.5;1.5;0;;\n"
                             "    2; 4;0,1,2,3;, 5;0,1,4,2,3;;\n"
                             "    MeshMaterialList { 1; 1; 0;; {Red-Paint} }\n"
                             "    Custom { 7; }\n"
                             "  }\n"
                             "}\n";
    const XFileDocument document = Read(text);
    // Both the minor version and the float size come from the "0302" and "0064" of the header.
    EXPECT_EQ(document.minorVersion, 2u);
    EXPECT_EQ(document.floatBits, 64u);
    // Only templates the file declares are listed, and Material, Frame and Mesh are not among
    // them.
    EXPECT_EQ(document.templates, std::vector<std::string>{"Custom"});
    ASSERT_EQ(document.frames.size(), 1u);
    EXPECT_EQ(document.frames[0].name, "Box-01");
    ASSERT_EQ(document.frames[0].meshes.size(), 1u);
    const XFileMesh& mesh = document.frames[0].meshes[0];
    EXPECT_EQ(mesh.faceSizes, (std::vector<u32>{4, 5}));
    EXPECT_EQ(mesh.faceMaterials, (std::vector<u32>{0, 0})); // the listed index runs on
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].name, "Red-Paint");
    // In the file the backslash is doubled and the quotes are escaped. Each escape reads back as a
    // single character.
    EXPECT_EQ(mesh.materials[0].textureFilename, "maps\\red \"a\".png");
    EXPECT_EQ(mesh.materials[0].power, 5.0f);
}

TEST(XFile, AnimationTicksApplyToTheSetsAfterThem) {
    const std::string text = "xof 0303txt 0032\n"
                             "AnimationSet first { }\n"
                             "AnimTicksPerSecond { 24; }\n"
                             "AnimationSet second { Animation { {Bone} AnimationKey { 2; 1; 5;3;1,2,3;;; } } }\n";
    const XFileDocument document = Read(text);
    ASSERT_EQ(document.animationSets.size(), 2u);
    // The first set comes before AnimTicksPerSecond, so it keeps the default.
    EXPECT_EQ(document.animationSets[0].ticksPerSecond, XFILE_DEFAULT_TICKS_PER_SECOND);
    EXPECT_EQ(document.animationSets[1].ticksPerSecond, 24u);
    ASSERT_EQ(document.animationSets[1].animations.size(), 1u);
    EXPECT_EQ(document.animationSets[1].animations[0].frameName, "Bone");
    ASSERT_EQ(document.animationSets[1].animations[0].positionKeys.size(), 1u);
    // The one key, at time 5, lands in positionKeys.
    EXPECT_EQ(document.animationSets[1].animations[0].positionKeys[0].time, 5u);
}

// Each token is appended as two raw bytes in the machine's byte order, straight after the binary
// header.
std::string BinaryBody(std::initializer_list<u16> tokens) {
    std::string body = "xof 0303bin 0032";
    for (u16 token : tokens)
        body.append((const char*)&token, 2);
    return body;
}

TEST(XFile, RefusesBrokenFilesWithTheReason) {
    std::string deep = "xof 0303txt 0032\n";
    // Seventy nested frames exceed the depth limit of 64 that the reader reports.
    for (int i = 0; i < 70; i++)
        deep += "Frame {\n";
    for (int i = 0; i < 70; i++)
        deep += "}\n";
    std::string badSize = Write(TEST_MakeSkinnedTube(2, 3, 2), XFILE_BINARY_COMPRESSED);
    // Flipping the low bit of byte 16 changes the stated size, so it no longer matches what the
    // blocks unpack to.
    badSize[16] ^= 1; // the stated size
    std::string badBlock = Write(TEST_MakeSkinnedTube(2, 3, 2), XFILE_BINARY_COMPRESSED);
    badBlock[24] = 'X'; // the first block's "CK"
    std::string truncatedList = BinaryBody({1});
    const u32 huge = 1000;
    // Token 1 is followed by a 32-bit count of 1000 with no entries after it, so the list runs
    // past the end of the file.
    truncatedList.append((const char*)&huge, 4);
    // A triangle mesh left open, so that each case can append one child object and the closing
    // brace.
    const std::string mesh = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"not .x", "hello world, this is text", "not a .x file"},
        {"version", "xof 0401txt 0032", "unknown .x version"},
        {"format", "xof 0303abc 0032", "unknown .x format"},
        {"float size", "xof 0303txt 0016", "unknown float size"},
        {"nesting", deep, "nested deeper than 64"},
        {"unclosed", "xof 0303txt 0032\nFrame a { Frame b { }", "file ends inside an object"},
        {"string", "xof 0303txt 0032\nMaterial { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { \"abc } }",
         "closing quote"},
        {"vertex count", "xof 0303txt 0032\nMesh { 4000000000; 0;0;0;; }", "past the end of the file"},
        {"vertex index", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",
         "vertex index 3 past the 3"},
        {"letters for a number", "xof 0303txt 0032\nMesh { three; }", "expected vertex"},
        {"normal faces", mesh + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }", "MeshNormals has 2 faces"},
        {"normal corners", mesh + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }", "has 4 corners"},
        {"normal index", mesh + "MeshNormals { 1; 0;0;1;; 1; 3;0,1,0;; } }", "normal index 1"},
        {"coordinates", mesh + "MeshTextureCoords { 2; 0;0;, 1;1;; } }", "2 coordinates for 3"},
        {"material index", mesh + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } } }",
         "material index 1"},
        {"material count", mesh + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } } }",
         "names 2 materials and holds 1"},
        {"material reference", mesh + "MeshMaterialList { 1; 1; 0;; { Missing } } }", "unknown material"},
        {"decl data size", mesh + "DeclData { 1; 2;0;3;0;; 4; 1,2,3,4; } }", "holds 4 words"},
        {"decl type", mesh + "DeclData { 1; 17;0;3;0;; 0; } }", "vertex element type 17"},
        {"skin weight", mesh + "SkinWeights { \"a\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }",
         "vertex index 7 past the 3 vertices"},
        {"key type", "xof 0303txt 0032\nAnimationSet { Animation { AnimationKey { 5; 0; } } }", "key type 5"},
        {"key values", "xof 0303txt 0032\nAnimationSet { Animation { AnimationKey { 0; 1; 0;3;1,0,0;;; } } }",
         "with 3 values"},
        {"ticks", "xof 0303txt 0032\nAnimTicksPerSecond { 0; }", "zero animation ticks"},
        {"word", mesh + "XSkinMeshHeader { 70000; 1; 1; } }", "past 65535"},
        {"binary token", BinaryBody({0x99}), "unknown token 153"},
        {"binary list", truncatedList, "runs past the end"},
        {"compressed size", badSize, "header says"},
        {"compressed block", badBlock, "bad compressed block"},
    };
    // Each case must be refused, and the error text must contain the case's reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XFileDocument document;
        // The error buffer starts empty, so a reader that writes no error fails the strstr check
        // rather than matching stale bytes.
        char error[256] = "";
        EXPECT_FALSE(GFX_ReadXFile(c.bytes.data(), c.bytes.size(), &document, error, sizeof(error)));
        EXPECT_NE(std::strstr(error, c.reason), nullptr) << error;
    }
}

} // namespace
