// The iterations of a benchmark that fixes its own count (a round trip
// through a program, where the figures need thousands of exchanges): that
// count, or a handful when QOR_BENCH_SMOKE is set, as in the test command's
// smoke stage, which only proves that every case still runs.
#pragma once

#include <cstdint>
#include <cstdlib>

inline int64_t BenchIterations(int64_t count)
{
    const char *smoke = std::getenv("QOR_BENCH_SMOKE");
    return smoke && *smoke && *smoke != '0' ? (count < 10 ? count : 10) : count;
}
