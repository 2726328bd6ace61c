// The adapter as its description names it: the software rasterisers that
// draw without a graphics card, told apart from the cards' own drivers.
#include "gfx/adapter.h"
#include "gfx/device.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Skips when no OpenGL device can be made.
TEST(GfxAdapter, SoftwareRasterisersAreToldApartFromGraphicsCards) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    // The device's real description is kept so it can be put back at the end and later tests see
    // the true adapter.
    const std::string own = GFX_GetCaps().adapterDescription;
    // OpenGL renderer strings as the drivers give them.
    const struct {
        const char* description;
        bool software;
    } adapters[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Apple Software Renderer", true},
        {"Google SwiftShader", true},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    };
    for (const auto& adapter : adapters) {
        // Each description overrides the caps, and GFX_IsSoftwareRasteriser answers from that
        // string alone.
        GFX_SetAdapterDescription(adapter.description);
        EXPECT_STREQ(GFX_GetCaps().adapterDescription, adapter.description);
        EXPECT_EQ(GFX_IsSoftwareRasteriser(), adapter.software) << adapter.description;
    }
    GFX_SetAdapterDescription(own.c_str());
}

TEST(GfxAdapter, EveryDrawsFilterIsRecordedWhileAsked) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    TestTarget target(16, 16);
    std::vector<GfxDrawFilter> draws;
    // Draws are recorded into the vector only between this call and the call with nullptr, so the
    // third quad is left out and two entries are expected.
    GFX_RecordDrawFilters(&draws);
    // The current minification filter is saved so the sampler can be restored after the test.
    const u32 before = GFX_GetSamplerState(0, GFX_SAMP_MINFILTER);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_POINT);
    TEST_DrawColorQuad(0, 0, 8, 8, 0xFFFF0000);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_ANISOTROPIC);
    TEST_DrawColorQuad(8, 8, 16, 16, 0xFF00FF00);
    GFX_RecordDrawFilters(nullptr);
    TEST_DrawColorQuad(0, 0, 16, 16, 0xFF0000FF);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, before);
    std::vector<u32> filters;
    for (const GfxDrawFilter& draw : draws)
        filters.push_back(draw.min);
    EXPECT_EQ(filters, (std::vector<u32>{GFX_FILTER_POINT, GFX_FILTER_ANISOTROPIC}));
}

} // namespace
