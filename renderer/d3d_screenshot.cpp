// Screenshots of the game's own frame, and the lightmap written out. A
// screenshot asked for is taken at the end of the next frame, from the back
// buffer before it is presented: the picture the player sees, brightness
// pass included, and never the desktop's.
#include "renderer/d3d_renderer.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/text.h"
#include "gfx/image_io.h"
#include "platform/main_window.h"
#include "renderer/d3d_map_data.h"
#include "game/world/map.h"

#include <SDL.h>

#include <cstring>
#include <unistd.h>

// The image type vid_screenshottype names, in any case as the screenshot
// command's file name takes it (".JPG" writes JPEG data under a .JPG name);
// anything else is a png, with a message.
static GfxImageFileFormat renderer_ScreenshotType()
{
    char type[CVAR_VALUE_SIZE];
    vid_screenshottype.GetValueString(type);
    if (TEXT_EqualNoCase(type, ".png"))
        return GFX_IFF_PNG;
    if (TEXT_EqualNoCase(type, ".bmp"))
        return GFX_IFF_BMP;
    if (TEXT_EqualNoCase(type, ".jpg"))
        return GFX_IFF_JPG;
    if (TEXT_EqualNoCase(type, ".tga"))
        return GFX_IFF_TGA;
    CONSOLE_Printf(2, "Unknown screen shot type, %s! Saving as .png.", type);
    return GFX_IFF_PNG;
}

// A window that reaches past the desktop.
static bool renderer_WindowExceedsDesktop()
{
    SDL_Window* window = WIN32_GetWindowHandle();
    SDL_Rect desktop;
    if (!window || SDL_GetDisplayBounds(0, &desktop) != 0)
        return false;
    int x, y, width, height;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    return x < desktop.x || y < desktop.y || x + width > desktop.x + desktop.w || y + height > desktop.y + desktop.h;
}

void CD3DRenderer::ScreenShot(const char* fileName)
{
    PendingScreenShot shot;
    shot.type = renderer_ScreenshotType();
    if (shot.type != GFX_IFF_PNG && !vid_fullscreen.GetValue() && renderer_WindowExceedsDesktop()) {
        CONSOLE_Printf(2, "Failed to write screen shot: %s! Window dimensions exceed desktop dimensions.", fileName);
        return;
    }
    if (!GFX_GetBackBuffer()) {
        ERROR_FatalError("%s: Failed to get back buffer data!", "CD3DRenderer::ScreenShot");
        return;
    }
    char folder[260] = "";
    if (!getcwd(folder, sizeof(folder)))
        folder[0] = 0;
    const size_t length = strlen(folder);
    TEXT_Format(shot.path, sizeof(shot.path), "%s%s%s", folder, length && folder[length - 1] == '/' ? "" : "/",
                fileName);
    m_pendingScreenShots.push_back(shot);
}

void CD3DRenderer::WritePendingScreenShots()
{
    if (m_pendingScreenShots.empty())
        return;
    GfxSurface* backBuffer = GFX_GetBackBuffer();
    GfxSurfaceDesc desc{};
    GFX_GetSurfaceDesc(backBuffer, &desc);
    // The picture between the letterbox bars, or the whole back buffer.
    GfxRect area{0, 0, int32_t(desc.width), int32_t(desc.height)};
    if (vid_fullscreen.GetValue() && Height() != ScreenHeight())
        area = GetPictureArea();
    for (const PendingScreenShot& shot : m_pendingScreenShots) {
        const bool written = backBuffer && GFX_SaveSurfaceToFile(shot.path, shot.type, backBuffer, &area);
        CONSOLE_Printf(2, written ? "Wrote screen shot %s." : "Failed to write screen shot: %s!", shot.path);
    }
    m_pendingScreenShots.clear();
}

void CD3DRenderer::SaveLightMap(const char* fileName)
{
    GfxTexture* lightMap = renderer_GetMapData().lightMap;
    if (MAP_GetMapState() != MAPSTATE_RUNNING || !lightMap)
        return;
    const GfxImageFileFormat type = renderer_ScreenshotType();
    const bool written = GFX_SaveTextureToFile(fileName, type, lightMap);
    CONSOLE_Printf(2, written ? "Wrote lightmap texture: %s!" : "Failed to write lightmap texture: %s!", fileName);
}
