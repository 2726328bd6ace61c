// The menus' cost per frame on the built sample data: MENU_Tick and
// MENU_Draw of the main menu over its backdrop, and of the 50-row gallery,
// through the recording renderer (the menus' own work); then the main menu
// through the real renderer on the headless device (SDL's offscreen
// driver, Mesa's software OpenGL) at 1280 x 720 and at 1024 x 768, a
// picture of the sample storyboard with its text at 1024 x 768, and the
// precache of the 99 menu pictures. Each whole frame of the real renderer
// (its start, the 2D, the composite onto the back buffer, the present) is
// profiled once more at the end: per section the wall time to a finish,
// the draw calls and the fragments shaded, printed after the run. The
// offscreen driver keeps the first size of the program's window: measure
// one size per run (--benchmark_filter=BM_MainMenuFrameMesa/1024/768).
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
#include "game/frontend/story/storyboard.h"
#include "gfx/profile.h"
#include "platform/main_window.h"
#include "renderer/d3d_renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The real renderer on a display of the size asked for (the offscreen
// driver's own screen is 1024 x 768).
class CBenchRenderer : public CD3DRenderer {
public:
    CBenchRenderer(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}
    void EnumerateDisplayModes() override
    {
        m_displayModes.clear();
        AddDisplayMode(m_width, m_height);
        SelectDisplayMode();
    }

private:
    uint32_t m_width, m_height;
};

// The real renderer, one window for the program at the size asked for.
CD3DRenderer* menu_RealRenderer(uint32_t width = 1280, uint32_t height = 720)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    vid_fullscreen.SetValue(false);
    vid_vsync.SetValue(false);
    vid_endframequerytest.SetValue(false);
    vid_screenwidth.SetValue(int32_t(width));
    vid_screenheight.SetValue(int32_t(height));
    static bool window = WIN32_RegisterWindowClass() && (WIN32_CreateMainWindow(false), true);
    if (!window)
        return nullptr;
    WIN32_ApplyWindowMode();
    return new CBenchRenderer(width, height);
}

// The sections of whole frames, printed after the run.
std::vector<std::string> menu_reports;

// Five frames more with the sections profiled: per section the median wall
// time to its finish, and the draw calls and fragments of the last frame.
void menu_ProfileFrames(const char* name, void (*draw)())
{
    std::vector<std::vector<GfxProfileSection>> frames;
    GFX_ProfileEnable(true);
    for (int i = 0; i < 5; i++) {
        RENDERER_SetGameFrameBrightness();
        draw();
        RENDERER_EndRendering();
        frames.push_back(GFX_ProfileCollect());
    }
    GFX_ProfileEnable(false);
    std::string table = std::string(name) + " at " + std::to_string(RENDERER_GetDisplayWidth()) + " x " +
                        std::to_string(RENDERER_GetDisplayHeight()) + "\n";
    char line[160];
    snprintf(line, sizeof line, "  %-26s %9s %7s %10s\n", "section", "wall ms", "draws", "fragments");
    table += line;
    const std::vector<GfxProfileSection>& last = frames.back();
    double total = 0;
    uint32_t draws = 0;
    int64_t fragments = 0;
    for (size_t i = 0; i < last.size(); i++) {
        std::vector<double> walls;
        for (const auto& frame : frames)
            if (i < frame.size() && strcmp(frame[i].name, last[i].name) == 0)
                walls.push_back(frame[i].wallMilliseconds);
        std::sort(walls.begin(), walls.end());
        const double wall = walls[walls.size() / 2];
        total += wall;
        draws += last[i].drawCalls;
        fragments += std::max<int64_t>(last[i].pixels, 0);
        snprintf(line, sizeof line, "  %-26s %9.2f %7u %10lld\n", last[i].name, wall, last[i].drawCalls,
                 (long long)last[i].pixels);
        table += line;
    }
    snprintf(line, sizeof line, "  %-26s %9.2f %7u %10lld\n", "total", total, draws, (long long)fragments);
    table += line;
    // A benchmark run again (the library's first, short run) keeps its last.
    for (std::string& kept : menu_reports)
        if (kept.compare(0, kept.find('\n'), table, 0, table.find('\n')) == 0) {
            kept = table;
            return;
        }
    menu_reports.push_back(table);
}

void menu_DrawMenus()
{
    MENU_Tick();
    MENU_Draw();
}

void BM_MainMenuFrameMesa(benchmark::State& state)
{
    if (!menu_HasData()) {
        state.SkipWithError("the sample data is not built");
        return;
    }
    CD3DRenderer* renderer = menu_RealRenderer(uint32_t(state.range(0)), uint32_t(state.range(1)));
    if (!renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    MenuScene scene(renderer);
    MenuScene::OpenMenus(nullptr);
    for (auto _ : state) {
        RENDERER_SetGameFrameBrightness();
        menu_DrawMenus();
        RENDERER_EndRendering();
    }
    state.counters["width"] = double(RENDERER_GetDisplayWidth());
    state.counters["height"] = double(RENDERER_GetDisplayHeight());
    menu_ProfileFrames("main menu", menu_DrawMenus);
}
BENCHMARK(BM_MainMenuFrameMesa)->Args({1024, 768})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

// The sample episode's first storyboard (a picture over the width of the
// screen, its text below) once its text is all shown.
void BM_StoryboardFrameMesa(benchmark::State& state)
{
    if (!menu_HasData()) {
        state.SkipWithError("the sample data is not built");
        return;
    }
    CD3DRenderer* renderer = menu_RealRenderer(1024, 768);
    if (!renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    MenuScene scene(renderer);
    MENU_CloseAllMenus();
    STORYBOARD_Construct();
    STORYBOARD_Start("TowerIntro", "E1L2");
    for (int i = 0; i < 600 && STORYBOARD_GetPlayback().state != 5; i++)
        STORYBOARD_Tick();
    if (STORYBOARD_GetPlayback().state != 5) {
        state.SkipWithError("the storyboard did not show its first picture");
        return;
    }
    for (auto _ : state) {
        RENDERER_SetGameFrameBrightness();
        STORYBOARD_Draw();
        RENDERER_EndRendering();
    }
    menu_ProfileFrames("storyboard picture", STORYBOARD_Draw);
    TEXTURE_FreeTextures(TEXTURE_LOADING);
    STORYBOARD_Destruct();
}
BENCHMARK(BM_StoryboardFrameMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& report : menu_reports)
        printf("\n%s", report.c_str());
    return 0;
}
