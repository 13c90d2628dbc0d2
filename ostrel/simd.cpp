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

// The processor is asked at the first call; the level in use is worked out
// then and whenever the limit changes, since the row writer asks for it
// once a row.  (Plain flags rather than a function-local static: the
// program has one thread, and a guarded static would pull in the C++
// runtime library, whose loading costs more than the whole conversion of a
// small image.)
bool detected = false;
pm_simd detected_level = pm_simd::none;
pm_simd level_in_use = pm_simd::none;

void detect_once() {
    if (detected) return;
    detected_level = detect();
    level_in_use = detected_level;
    detected = true;
}

} // namespace

pm_simd pm_simd_best() {
    detect_once();
    return detected_level;
}

bool pm_simd_runs(pm_simd level) {
    pm_simd best = pm_simd_best();
    if (level == pm_simd::none || level == best) return true;
    // The x86 levels come in order, each with those before it.
    return is_x86_level(level) && is_x86_level(best) && level < best;
}

pm_simd pm_simd_level() {
    detect_once();
    return level_in_use;
}

void pm_limit_simd(pm_simd most) {
    level_in_use = pm_simd_runs(most) ? most : pm_simd_best();
}
