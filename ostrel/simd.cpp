#include "ostrel.h"

namespace {

pm_simd detect() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // The compiler's check includes the operating system's support for the
    // 256-bit registers.
    if (__builtin_cpu_supports("avx2")) return pm_simd::avx2;
    if (__builtin_cpu_supports("ssse3")) return pm_simd::ssse3;
    if (__builtin_cpu_supports("sse2")) return pm_simd::sse2;
#elif defined(__aarch64__) && defined(__ARM_NEON)
    // Every 64-bit Arm processor has NEON.
    return pm_simd::neon;
#endif
    return pm_simd::none;
}

bool is_x86_level(pm_simd level) {
    return level == pm_simd::sse2 || level == pm_simd::ssse3 || level == pm_simd::avx2;
}

// The processor is asked at the first call.  (A plain flag rather than a
// function-local static: the program has one thread, and a guarded static
// would pull in the C++ runtime library, whose loading costs more than the
// whole conversion of a small image.)
bool detected = false;
pm_simd detected_level = pm_simd::none;
bool limited = false;
pm_simd limit = pm_simd::none;

} // namespace

pm_simd pm_simd_best() {
    if (!detected) {
        detected_level = detect();
        detected = true;
    }
    return detected_level;
}

bool pm_simd_runs(pm_simd level) {
    pm_simd best = pm_simd_best();
    if (level == pm_simd::none || level == best) return true;
    // The x86 levels come in order, each with those before it.
    return is_x86_level(level) && is_x86_level(best) && level < best;
}

pm_simd pm_simd_level() {
    return limited && pm_simd_runs(limit) ? limit : pm_simd_best();
}

void pm_limit_simd(pm_simd most) {
    limit = most;
    limited = true;
}
