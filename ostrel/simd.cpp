#include "ostrel.h"
#include "ostrel_testing.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#if PM_NEON32
#include <sys/auxv.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)

// The processor is asked itself, with cpuid and xgetbv: the compiler's
// own check needs the processor model of GCC's runtime library (libgcc),
// which other runtimes, LLVM's compiler-rt among them, do not have.

// Registers eax, ebx, ecx, edx of cpuid leaf `leaf`, subleaf `subleaf`;
// false when the processor has no such leaf.
bool cpuid(unsigned leaf, unsigned subleaf, std::uint32_t regs[4]) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(leaf, subleaf, &a, &b, &c, &d) == 0) return false;
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
}

// Extended control register 0: which register states the operating system
// saves on a task switch.  Only to be read when cpuid reports OSXSAVE.
std::uint64_t xcr0() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

// The feature bits that matter here.
constexpr int sse2_bit = 26;      // leaf 1, edx
constexpr int ssse3_bit = 9;      // leaf 1, ecx
constexpr int osxsave_bit = 27;   // leaf 1, ecx: the operating system uses xgetbv
constexpr int avx_bit = 28;       // leaf 1, ecx
constexpr int avx2_bit = 5;       // leaf 7, ebx
constexpr int avx512f_bit = 16;   // leaf 7, ebx
constexpr int avx512bw_bit = 30;  // leaf 7, ebx
constexpr int avx512vl_bit = 31;  // leaf 7, ebx
constexpr int avx512vbmi_bit = 1; // leaf 7, ecx
// XCR0 bits 1 and 2: the 128-bit and the upper 256-bit register states.
constexpr std::uint64_t vector_states = 0x6;
// And bits 5, 6 and 7: the opmask registers, the upper halves of zmm0 to
// zmm15, and zmm16 to zmm31.
constexpr std::uint64_t avx512_states = vector_states | 0xe0;

bool has_bit(std::uint32_t reg, int bit) {
    return (reg >> bit & 1u) != 0;
}

// The best of AVX2 and AVX-512, or none: each needs the instructions and an
// operating system that saves its registers.  AVX-512 as the decoders use
// it: the foundation, the byte and word instructions, their 128- and
// 256-bit forms, and the byte permutations (VBMI); the opmask and 512-bit
// registers saved.  Leaf 7 and XCR0 are read once, as a virtual machine
// may make each read cost a trip to its host.
pm_simd wide_level(std::uint32_t leaf1_ecx) {
    if (!has_bit(leaf1_ecx, osxsave_bit) || !has_bit(leaf1_ecx, avx_bit)) return pm_simd::none;
    const std::uint64_t saved = xcr0();
    std::uint32_t leaf7[4] = {};
    if ((saved & vector_states) != vector_states || !cpuid(7, 0, leaf7) ||
        !has_bit(leaf7[1], avx2_bit))
        return pm_simd::none;
    bool avx512 = (saved & avx512_states) == avx512_states && has_bit(leaf7[1], avx512f_bit) &&
                  has_bit(leaf7[1], avx512bw_bit) && has_bit(leaf7[1], avx512vl_bit) &&
                  has_bit(leaf7[2], avx512vbmi_bit);
    return avx512 ? pm_simd::avx512 : pm_simd::avx2;
}

pm_simd detect() {
    std::uint32_t leaf1[4] = {};
    if (!cpuid(1, 0, leaf1)) return pm_simd::none;
    pm_simd wide = wide_level(leaf1[2]);
    if (wide != pm_simd::none) return wide;
    if (has_bit(leaf1[2], ssse3_bit)) return pm_simd::ssse3;
    if (has_bit(leaf1[3], sse2_bit)) return pm_simd::sse2;
    return pm_simd::none;
}

#else

#if PM_NEON32
// The kernel's HWCAP_NEON (<asm/hwcap.h>): the processor has NEON, and the
// kernel saves its registers.
constexpr unsigned long hwcap_neon = 1ul << 12;
#endif

pm_simd detect() {
#if defined(__aarch64__) && defined(__ARM_NEON)
    // Every 64-bit Arm processor has NEON.
    return pm_simd::neon;
#elif PM_NEON32
    // A 32-bit Arm processor may lack it (NVIDIA's Tegra 2, for one): the
    // kernel tells.
    return (getauxval(AT_HWCAP) & hwcap_neon) != 0 ? pm_simd::neon : pm_simd::none;
#else
    return pm_simd::none;
#endif
}

#endif

bool is_x86_level(pm_simd level) {
    return level == pm_simd::sse2 || level == pm_simd::ssse3 || level == pm_simd::avx2 ||
           level == pm_simd::avx512;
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
