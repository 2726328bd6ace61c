/*
 * Builds the fixture the renderer tests share on the editor session's single main window. SetUp
 * starts each test with a new map, a live renderer and faces mode, and TearDown puts back the
 * settings tests change. A test makes textures with Texture, faces with Face or Wall, calls
 * Refresh after changing faces, then Draw, and reads the result with At, AtPoint and Project.
 * Project uses the renderer's current matrices, so it matches the last drawn picture only while
 * the camera stays put. RENDERTEST_Png writes the small pictures these textures are loaded from.
 */
#include "tests/editor/app/windows/renderer_support.h"

#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "gfx/matrix.h"

#include <zlib.h>

std::string RENDERTEST_Png(uint32_t width, uint32_t height, uint32_t color, int x, int y, uint8_t odd)
{
    // The eight-byte signature the PNG standard puts before the first chunk.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // Writes a 32-bit value big-endian, as PNG stores every length, size and checksum.
    const auto word = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char(value >> shift);
    };
    // Each chunk is the length of its data alone, then type and data, then a CRC-32 of type and
    // data together; the length leaves the four type bytes out.
    const auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        word(bytes, uint32_t(data.size()));
        bytes += body;
        word(bytes, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    word(header, width);
    word(header, height);
    // Width and height, then the five one-byte IHDR fields the PNG standard puts after them,
    // giving the 8-bit RGBA layout the header file names.
    chunk("IHDR", header + std::string("\x08\x06\0\0\0", 5));
    std::string rows;
    for (uint32_t row = 0; row < height; ++row) {
        // Every PNG scanline begins with a filter-type byte; 0 leaves the row's bytes as they are,
        // so no filtering has to be done here.
        rows += '\0';
        for (uint32_t column = 0; column < width; ++column) {
            rows += char(color >> 16);
            rows += char(color >> 8);
            rows += char(color);
            // The default x = -1 matches no column, so every texel then gets the colour's own
            // alpha; with x = 5, y = 7 only the texel in column 5 of row 7 takes `odd`.
            rows += char(int(column) == x && int(row) == y ? odd : uint8_t(color >> 24));
        }
    }
    // compressBound gives the largest size zlib's compress can produce, and compress overwrites
    // packedSize with the size it really wrote, so the resize trims the spare bytes.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", "");
    return bytes;
}

::testing::AssertionResult RENDERTEST_Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
    // The tolerance is inclusive and applies to each channel on its own: (100, 50, 25) is near
    // (103, 47, 25) at the default 3 but not near (104, 50, 25).
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") where (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ") was expected";
}

void RendererTest::SetUp()
{
    // The session and its main window persist across tests, so each test resizes and shows the
    // window again before making a fresh map for the renderer to draw.
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    main->resize(1000, 700);
    main->show();
    WINMAIN_Command(CMD_NEW_MAP);
    // CMD_NEW_MAP is what creates the renderer, so m_renderer is fetched only once it exists.
    ASSERT_TRUE(editor::RENDERER_Exists());
    m_renderer = editor::RENDERER_GetD3D();
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_ClearHighlights();
    ERROR_ClearErrors();
}

void RendererTest::TearDown()
{
    // The settings are shared by the whole session; putting them back here keeps a test that turns
    // on lighting, back faces, texture lock or orthogonal views from changing the pictures of the
    // tests after it.
    SETTINGS_SetEnableLighting(false);
    SETTINGS_SetDisplayBackFaces(false);
    SETTINGS_SetTextureLock(false);
    SETTINGS_SetOrthogonalRendering(false);
    MAP_ClearHighlights();
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    WINMAIN_SetMapModified(false);
    ERROR_ClearErrors();
}

const TextureEntry* RendererTest::Texture(const char* name, uint32_t color)
{
    // An entry of an earlier test lost its texture with that test's renderer.
    const TextureEntry* found = TEXTURE_FindTexture(name);
    // An entry kept from an earlier test is reused only while its renderer texture is still alive;
    // otherwise it is made and loaded again.
    if (found && found->rendererTexture)
        return found;
    // The texture is 8 by 8 texels, one colour throughout, so what is sampled anywhere on a face
    // is that colour.
    TextureEntry* entry = TEXTURE_AddTexture(name, 8, 8, 8, 8);
    const std::string png = RENDERTEST_Png(8, 8, color);
    EXPECT_TRUE(editor::RENDERER_LoadTexture(entry, reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size())));
    return entry;
}

uint32_t RendererTest::Face(const std::vector<std::vector<int>>& corners, const char* texture)
{
    std::vector<uint32_t> vertices;
    for (const std::vector<int>& corner : corners) {
        const uint32_t slot = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(slot);
        MAP_InitVertex(vertex);
        // Coordinates are narrowed to int16_t, so corners have to fit between -32768 and 32767.
        vertex->x = int16_t(corner[0]);
        vertex->y = int16_t(corner[1]);
        vertex->z = int16_t(corner[2]);
        vertices.push_back(slot);
    }
    const uint32_t slot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(slot);
    MAP_InitFace(face);
    face->vertices = vertices;
    // Full light, so a flat view shows the texture's own colour unless a test lowers it.
    face->props.light = 255;
    strcpy(face->props.texture, texture);
    face->texture = TEXTURE_FindTexture(texture);
    // Refreshing after vertices and texture are set brings the face's derived data up to date; the
    // renderer's buffer still waits for Refresh.
    MAP_RefreshFace(face, false);
    return slot;
}

uint32_t RendererTest::Wall(int cx, int cy, int half, int z, const char* texture, bool away)
{
    // Seen from the origin looking along +z, x grows to the right.
    std::vector<std::vector<int>> corners = {
        {cx - half, cy + half, z}, {cx + half, cy + half, z}, {cx + half, cy - half, z}, {cx - half, cy - half, z}};
    // Swapping the second and fourth corners reverses the winding, so the wall turns its back to
    // the camera at the origin while covering the same square.
    if (away)
        std::swap(corners[1], corners[3]);
    return Face(corners, texture);
}

void RendererTest::Refresh()
{
    // The face buffer is refilled before the lists are rebuilt; rebuilding the lists alone leaves
    // a newly made face listed but not drawn.
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
}

void RendererTest::Draw()
{
    editor::RENDERER_RenderScene();
    // Window 0 is the 3D view; an ASSERT in this void method ends only Draw, so callers check
    // HasFatalFailure where it matters.
    ASSERT_TRUE(m_renderer->ReadPicture(0, m_pixels, m_width, m_height));
}

Rgb RendererTest::At(int x, int y) const
{
    // A point off the picture fails the test and gives -1 in every channel, which no comparison
    // against a real colour can accept.
    if (x < 0 || y < 0 || uint32_t(x) >= m_width || uint32_t(y) >= m_height) {
        ADD_FAILURE() << "pixel " << x << ", " << y << " outside the picture";
        return {-1, -1, -1};
    }
    const uint32_t pixel = m_pixels[size_t(y) * m_width + size_t(x)];
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

QPoint RendererTest::Project(float x, float y, float z) const
{
    // The viewport spans the whole picture read by Draw, with depths from 0 to 1, so the result is
    // in that picture's pixels.
    const GfxViewport viewport{0, 0, m_width, m_height, 0.0f, 1.0f};
    const GfxVector3 point{x, y, z};
    GfxVector3 screen;
    GFX_Vec3Project(&screen, &point, &viewport, &m_renderer->GetProjection(), &m_renderer->GetView(), nullptr);
    // Coordinates are truncated toward zero, so the pixel is the one the projected point falls
    // inside.
    return QPoint(int(screen.x), int(screen.y));
}

Rgb RendererTest::AtPoint(float x, float y, float z) const
{
    const QPoint at = Project(x, y, z);
    return At(at.x(), at.y());
}
