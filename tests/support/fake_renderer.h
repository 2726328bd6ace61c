// A renderer that draws nothing and records what the engine asks of it:
// the 2D draws with their options, and answers set by the test.
#pragma once

#include "core/renderer.h"
#include "core/texture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RecordedOption {
    int kind;
    double values[3];
    const void* pointer;
    int word;
};

struct RecordedDraw {
    bool text;
    std::string string; // the text of a DrawTextA
    const TextureRecord* texture;
    float x, y;
    std::vector<RecordedOption> options;
    // A copy of the stencil mask's vertices (the caller's array is gone
    // after the draw).
    std::vector<ScreenVertex> mask;
    // The first option of the kind, or null.
    const RecordedOption* Find(int kind) const;
};

class CFakeRenderer : public CRenderer {
public:
    // Answers and counters.
    int32_t maxAnisotropy = 16;
    uint32_t bestMultiSample = 2;
    int resets = 0;
    int filteringChanges = 0;
    int initializes = 0;
    int shaderLoads = 0;
    std::vector<RecordedDraw> draws;
    std::vector<std::string> screenShots;
    // Kerning answer per pair (0 when unset) and the number of calls.
    int32_t kerning[256][256] = {};
    int kerningCalls = 0;
    // Sizes the fake texture loads report; a null device texture.
    uint32_t imageWidth = 16, imageHeight = 16, textureWidth = 16, textureHeight = 16, hasAlpha = 0;

    // One display mode of the given size, current.
    void SetMode(uint32_t width, uint32_t height);
    // Display modes of these sizes (width, height), the one of that index
    // current.
    void SetModes(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, uint32_t current);

    void Initialize() override { initializes++; }
    void Shutdown() override {}
    void Reset() override { resets++; }
    void EnumerateDisplayModes() override {}
    bool LoadTexture(TextureRecord* record, const void*, uint32_t) override;
    void SetupMeshScale(const MeshRecord*, float, float, float, float s[3]) override { s[0] = s[1] = s[2] = 1; }
    void SetGameFrameBrightness() override {}
    void EndRendering() override {}
    void DrawQuad(const TextureRecord* texture, float x, float y, va_list options) override;
    void DrawTextA(const char* text, float x, float y, va_list options) override;
    void SetProjectionMatrix(GfxMatrix*, bool) override {}
    void SetViewMatrix(GfxMatrix*, const float[3], const float[3]) override {}
    void SetWorldMatrix(GfxMatrix*, const float[3], const float[3], const float[3]) override {}
    void ScreenShot(const char* fileName) override { screenShots.push_back(fileName); }
    void SaveLightMap(const char*) override {}
    void LoadShader(ShaderRecord*) override { shaderLoads++; }
    void SetNoTexture(const TextureRecord* record) override { noTexture = record; }
    void SetNullTexture(const TextureRecord* record) override { nullTexture = record; }
    void SetShadingTexture(const TextureRecord* record) override { shadingTexture = record; }
    void SetDecalTexture(const TextureRecord* record) override { decalTexture = record; }
    void SetBoundingMesh(const MeshRecord*) override {}
    void SetTextureFiltering() override { filteringChanges++; }
    int32_t GetMaxAnisotropy(uint32_t adapter) override { return adapter == 0 ? maxAnisotropy : -1; }
    uint32_t GetBestMultiSampleType() override { return bestMultiSample; }
    TextureRecord RenderCallbackToTexture(const RenderCallback*) override { return TextureRecord{}; }
    int32_t GetKerningAmount(const Font*, uint8_t first, uint8_t second) override
    {
        kerningCalls++;
        return kerning[first][second];
    }
    void PreResetTextures() override {}
    void PostResetTextures() override {}
    void PreResetPooledResources() override {}
    void PostResetPooledResources() override {}
    void OnLostDeviceShaders() override {}
    void OnResetDeviceShaders() override {}
    // Meshes: loads count and build nothing; nothing is drawn.
    bool LoadMesh(MeshRecord*, const void*, uint32_t) override
    {
        meshLoads++;
        return true;
    }
    void RenderMeshMapObject(CMapObject*) override {}
    void RenderMeshWeaponObject(CObject* weapon) override { weaponsDrawn.push_back(weapon); }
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

    int meshLoads = 0;
    // The weapons whose view models were drawn, in order.
    std::vector<const CObject*> weaponsDrawn;
    const TextureRecord* noTexture = nullptr;
    const TextureRecord* nullTexture = nullptr;
    const TextureRecord* shadingTexture = nullptr;
    const TextureRecord* decalTexture = nullptr;
};

// Installs a fresh fake renderer (RENDERER_Install) and answers it; the
// previous renderer is destroyed.
CFakeRenderer* TEST_InstallFakeRenderer();

// The 2D draws (pictures and texts) that the action makes, recorded with
// their options on their way to the installed renderer, which still draws
// them: what a frame of the real renderer shows, in words and numbers. The
// weapons whose view models it draws go into weapons, when given.
std::vector<RecordedDraw> TEST_Record2DDraws(const std::function<void()>& action,
                                             std::vector<const CObject*>* weapons = nullptr);
