// How long a benchmark runs. Those that choose their own minimum time,
// iteration count or repetitions take them through here, so that with
// QUARN_BENCH_QUICK set (the test suite's check that every benchmark
// program runs, bench/run_once.cmake) each runs once and briefly, while a
// measurement keeps what was chosen for it.
#pragma once

#include <cstdint>
#include <cstdlib>

inline bool BENCH_Quick()
{
    const char* quick = getenv("QUARN_BENCH_QUICK");
    return quick && quick[0] && quick[0] != '0';
}

inline double BENCH_MinTime(double seconds)
{
    return BENCH_Quick() ? 1e-6 : seconds;
}

inline int64_t BENCH_Iterations(int64_t iterations)
{
    return BENCH_Quick() ? 1 : iterations;
}

inline int BENCH_Repetitions(int repetitions)
{
    return BENCH_Quick() ? 1 : repetitions;
}
