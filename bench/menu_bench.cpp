// The menus' cost per frame on the built sample data: MENU_Tick and
// MENU_Draw of the main menu over its backdrop, and of the 50-row gallery,
// through the recording renderer (the menus' own work); then the main menu
// through the real renderer on the headless device (SDL's offscreen
// driver, Mesa's software OpenGL) at 1280 x 720, and the precache of the
// 99 menu pictures there.
#include "bench/bench_runs.h"
#include "core/args.h"
#include "core/bindings.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/skill.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "platform/main_window.h"
#include "renderer/d3d_renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A renderer that draws nothing: the menus' own work alone.
class CNullRenderer : public CRenderer {
public:
    CNullRenderer()
    {
        m_displayModes.assign(1, DisplayMode{1280, 720, 1, 720});
        m_screenRect = ScreenRect{0, 0, 1280, 720};
    }
    void Initialize() override {}
    void Shutdown() override {}
    void Reset() override {}
    void EnumerateDisplayModes() override {}
    bool LoadTexture(TextureRecord* record, const void*, uint32_t) override
    {
        record->imageWidth = record->textureWidth = 256;
        record->imageHeight = record->textureHeight = 256;
        return true;
    }
    void SetupMeshScale(const MeshRecord*, float, float, float, float s[3]) override { s[0] = s[1] = s[2] = 1; }
    void SetGameFrameBrightness() override {}
    void EndRendering() override {}
    void DrawQuad(const TextureRecord*, float, float, va_list) override { ++draws; }
    void DrawTextA(const char*, float, float, va_list) override { ++draws; }
    void SetProjectionMatrix(GfxMatrix*, bool) override {}
    void SetViewMatrix(GfxMatrix*, const float[3], const float[3]) override {}
    void SetWorldMatrix(GfxMatrix*, const float[3], const float[3], const float[3]) override {}
    void ScreenShot(const char*) override {}
    void SaveLightMap(const char*) override {}
    void LoadShader(ShaderRecord*) override {}
    void SetNoTexture(const TextureRecord*) override {}
    void SetNullTexture(const TextureRecord*) override {}
    void SetShadingTexture(const TextureRecord*) override {}
    void SetDecalTexture(const TextureRecord*) override {}
    void SetBoundingMesh(const MeshRecord*) override {}
    void SetTextureFiltering() override {}
    int32_t GetMaxAnisotropy(uint32_t) override { return 16; }
    uint32_t GetBestMultiSampleType() override { return 0; }
    TextureRecord RenderCallbackToTexture(const RenderCallback*) override { return TextureRecord{}; }
    int32_t GetKerningAmount(const Font*, uint8_t, uint8_t) override { return 0; }
    void PreResetTextures() override {}
    void PostResetTextures() override {}
    void PreResetPooledResources() override {}
    void PostResetPooledResources() override {}
    void OnLostDeviceShaders() override {}
    void OnResetDeviceShaders() override {}
    // No meshes: the menus draw none.
    bool LoadMesh(MeshRecord*, const void*, uint32_t) override { return true; }
    void RenderMeshMapObject(CMapObject*) override {}
    void RenderMeshWeaponObject(CObject*) override {}
    bool GetFramePosition(MeshFrame*, const char*, int32_t[3]) override { return false; }
    void SetMaterialVisibility(CMapObject*, const char*, bool) override {}
    void SetMaterialTexture(CMapObject*, const char*, const char*) override {}
    bool SetupBoneMatrixPointers(MeshFrame*, const GfxMatrix*) override { return false; }
    void CalcFrameBoundingBox(MeshFrame*, const GfxMatrix*, float[3], float[3]) override {}
    void SetShadowMapTechnique(CMapObject*, const GfxMatrix*, const GfxMatrix*) override {}
    void RenderFrameHierarchy(MeshFrame*, const TextureList*, const TextureList*, bool, uint32_t) override {}
    void RenderFrameHierarchyShadow(MeshFrame*, const GfxMatrix*, const GfxMatrix*) override {}
    void SetMeshWorldMatrices(MeshContainer*, MeshFrame*, const TextureList*, const TextureList*, bool,
                              uint32_t) override
    {
    }
    void SetSkinnedMeshWorldMatrices(MeshContainer*, MeshFrame*, const TextureList*, const TextureList*, bool,
                                     uint32_t) override
    {
    }
    void RenderMeshContainerShadow(MeshContainer*, MeshFrame*, const GfxMatrix*, const GfxMatrix*) override {}
    void SetFrameMaterialVisibility(MeshFrame*, const char*, bool) override {}
    void SetFrameMaterialTexture(MeshFrame*, const char*, const char*) override {}
    uint64_t draws = 0;
};

// The game's data mounted and every menu built over the renderer given.
class MenuScene {
public:
    explicit MenuScene(CRenderer* renderer)
    {
        const std::string program = (std::filesystem::path(QUARN_BUILD_DIR) / "Quarn").string();
        const char* argv[] = {program.c_str()};
        ARGS_Construct(1, argv);
        FILE_Construct();
        GAME_Construct();
        BINDINGS_Clear();
        CONTROLS_Construct();
        SKILL_Construct();
        RENDERER_Install(renderer);
        TEXTURE_PrecacheTextures();
        FONT_Construct();
        MENU_Construct();
        MENU_CreateMainMenus();
        MENU_CreateSubMenus();
        MENU_CreateConfirmationMenus();
        MENU_PrecacheTextures();
        MENU_ResizeMenus();
    }
    ~MenuScene()
    {
        MENU_Destruct();
        FONT_Destruct();
        TEXTURE_FreeAllTextures();
        SKILL_Destruct();
        CONTROLS_Destruct();
        RENDERER_Destruct();
        FILE_Destruct();
        ARGS_Destruct();
    }
    // The main menu opened and settled, then the named list over it.
    static void OpenMenus(const char* list)
    {
        MENU_GetOpenMenus().clear();
        MENU_OpenMainMenu();
        for (int i = 0; i < 60; i++)
            MENU_Tick();
        if (list) {
            MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu(list));
            for (int i = 0; i < 20; i++)
                MENU_Tick();
        }
    }
};

bool menu_HasData()
{
    return std::filesystem::exists(std::filesystem::path(QUARN_BUILD_DIR) / "data" / "data_graphics.zip");
}

void menu_RecordedFrames(benchmark::State& state, const char* list)
{
    if (!menu_HasData()) {
        state.SkipWithError("the sample data is not built");
        return;
    }
    setenv("APPDATA", "/tmp", 0);
    auto* renderer = new CNullRenderer();
    MenuScene scene(renderer);
    MenuScene::OpenMenus(list);
    renderer->draws = 0;
    for (auto _ : state) {
        MENU_Tick();
        MENU_Draw();
    }
    state.counters["draws"] = double(renderer->draws) / double(state.iterations());
}

void BM_MainMenuFrame(benchmark::State& state)
{
    menu_RecordedFrames(state, nullptr);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_GalleryFrame(benchmark::State& state)
{
    menu_RecordedFrames(state, "View gallery menu");
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMicrosecond);

// The real renderer on a display of 1280 x 720 (the offscreen driver's own
// screen is 1024 x 768).
class CBenchRenderer : public CD3DRenderer {
public:
    void EnumerateDisplayModes() override
    {
        m_displayModes.clear();
        AddDisplayMode(1280, 720);
        SelectDisplayMode();
    }
};

// The real renderer, one window for the program.
CD3DRenderer* menu_RealRenderer()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    vid_fullscreen.SetValue(false);
    vid_vsync.SetValue(false);
    vid_endframequerytest.SetValue(false);
    vid_screenwidth.SetValue(1280);
    vid_screenheight.SetValue(720);
    static bool window = WIN32_RegisterWindowClass() && (WIN32_CreateMainWindow(false), true);
    return window ? new CBenchRenderer() : nullptr;
}

void BM_MainMenuFrameMesa(benchmark::State& state)
{
    if (!menu_HasData()) {
        state.SkipWithError("the sample data is not built");
        return;
    }
    CD3DRenderer* renderer = menu_RealRenderer();
    if (!renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    MenuScene scene(renderer);
    MenuScene::OpenMenus(nullptr);
    for (auto _ : state) {
        MENU_Tick();
        RENDERER_SetGameFrameBrightness();
        MENU_Draw();
        RENDERER_EndRendering();
    }
    state.counters["width"] = double(RENDERER_GetDisplayWidth());
    state.counters["height"] = double(RENDERER_GetDisplayHeight());
}
BENCHMARK(BM_MainMenuFrameMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrecacheMenuPicturesMesa(benchmark::State& state)
{
    if (!menu_HasData()) {
        state.SkipWithError("the sample data is not built");
        return;
    }
    CD3DRenderer* renderer = menu_RealRenderer();
    if (!renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    MenuScene scene(renderer);
    for (auto _ : state) {
        MENU_CloseAllMenus();
        MENU_PrecacheTextures();
    }
    state.counters["pictures"] = double(TEXTURE_GetNumTextures(TEXTURE_MENU));
}
BENCHMARK(BM_PrecacheMenuPicturesMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BENCH_Iterations(5));

} // namespace

BENCHMARK_MAIN();
