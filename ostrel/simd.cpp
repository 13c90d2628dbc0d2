#include "ostrel.h"

namespace {

pm_simd detect() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // The compiler's check includes the operating system's support for the
    // 256-bit registers.
    if (__builtin_cpu_supports("avx2")) return pm_simd::avx2;
    if (__builtin_cpu_supports("sse2")) return pm_simd::sse2;
#endif
    return pm_simd::none;
}

// The processor is asked at the first call.  (A plain flag rather than a
// function-local static: the program has one thread, and a guarded static
// would pull in the C++ runtime library, whose loading costs more than the
// whole conversion of a small image.)
bool detected = false;
pm_simd detected_level = pm_simd::none;
pm_simd limit = pm_simd::avx2;

} // namespace

pm_simd pm_simd_best() {
    if (!detected) {
        detected_level = detect();
        detected = true;
    }
    return detected_level;
}

pm_simd pm_simd_level() {
    pm_simd best = pm_simd_best();
    return limit < best ? limit : best;
}

void pm_limit_simd(pm_simd most) {
    limit = most;
}
