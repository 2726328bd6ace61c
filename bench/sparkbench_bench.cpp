// The particle tool's preview at 10,000 particles: a tick of live
// particles, the tick in which a whole burst expires, and one 414 x 233
// frame of small sparks drawn and finished (run it under Xvfb; the figures
// in the notes were taken on llvmpipe with LP_NUM_THREADS=2).
#include "bench/bench_runs.h"
#include "tools/sparkbench/main_dialog.h"
#include "tools/sparkbench/preview_generator.h"
#include "tools/sparkbench/preview_objects.h"
#include "tools/sparkbench/preview_renderer.h"
#include "tools/sparkbench/render_thread.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

using namespace sparkpreview;

static constexpr int bench_COUNT = 10000;

// 10,000 particles of one stream, spread through the room; lifetime as
// given, already aged by age.
static void bench_Fill(int32_t lifetime, int32_t age, uint32_t flags)
{
    OBJECT_RemoveAll();
    PreviewSettings settings;
    settings.orientation = ORIENTATION_CENTER;
    settings.generator.randPositionOffset = 100;
    settings.particle.lifetime = lifetime;
    settings.particle.speed = 1 << 12;
    settings.particle.gravity = -8;
    settings.particle.size = 4.0f;
    settings.particle.spin = 1 << 20;
    settings.particle.flags = flags;
    for (int i = 0; i < bench_COUNT; ++i)
        GENERATOR_EmitParticle(settings);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        static_cast<CParticleObject*>(OBJECT_GetObject(i))->state.age = age;
}

static void BM_TickOfLiveParticles(benchmark::State& state)
{
    OBJECTTYPE_RegisterTypes();
    bench_Fill(0x7FFFFFF, 0, PARTICLE_FLAG_ADDITIVE);
    for (auto _ : state)
        OBJECT_TickObjects();
    state.counters["particles"] = double(OBJECT_GetNumObjects());
    OBJECT_RemoveAll();
    OBJECTTYPE_FreeTypes();
}
BENCHMARK(BM_TickOfLiveParticles)->Unit(benchmark::kMillisecond);

static void BM_TickWhereABurstExpires(benchmark::State& state)
{
    OBJECTTYPE_RegisterTypes();
    for (auto _ : state) {
        state.PauseTiming();
        bench_Fill(10, 10, 0); // the next tick passes lifetime + fade-out
        state.ResumeTiming();
        OBJECT_TickObjects();
    }
    if (OBJECT_GetNumObjects() != 0)
        state.SkipWithError("the burst did not expire");
    OBJECTTYPE_FreeTypes();
}
BENCHMARK(BM_TickWhereABurstExpires)->Unit(benchmark::kMillisecond);

static void BM_FrameOfSmallSparks(benchmark::State& state)
{
    QOffscreenSurface* surface = sparkbench::PREVIEWHOST_CreateSurface();
    char error[256] = "";
    QOpenGLContext* context = sparkbench::PREVIEWHOST_CreateContext(surface, error, sizeof(error));
    if (!context) {
        state.SkipWithError(error);
        delete surface;
        return;
    }
    FrameExchange frames;
    auto* renderer = new CD3DRenderer(&frames);
    fflush(stdout);
    if (!renderer->Initialize()) {
        state.SkipWithError(renderer->Error());
        delete renderer;
        delete context;
        delete surface;
        return;
    }
    renderer->LoadTexture("spark.png");
    OBJECTTYPE_RegisterTypes();
    bench_Fill(0x7FFFFFF, 0, PARTICLE_FLAG_ADDITIVE);
    QOpenGLFunctions* gl = context->functions();
    for (auto _ : state) {
        renderer->RenderFrame();
        gl->glFinish();
    }
    state.counters["particles"] = double(OBJECT_GetNumObjects());
    CRenderer* base = renderer;
    sparkbench::PREVIEW_ExitStep(base);
    context->doneCurrent();
    delete context;
    delete surface;
}
BENCHMARK(BM_FrameOfSmallSparks)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(1.0));

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The particle picture lies beside the tool.
    if (chdir(QUARN_BUILD_DIR "/sparkbench") != 0)
        fprintf(stderr, "sparkbench_bench: no folder %s\n", QUARN_BUILD_DIR "/sparkbench");
    sparkbench::SPARKBENCH_PrepareApplication();
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
