// Expansion with AVX2, eight packed bytes to sixty-four elements: the eight
// bytes are copied to every 64-bit lane, and a byte shuffle spreads four of
// them over the thirty-two elements they give.  Each element then gets
// every bit set but the one that is its pixel (an OR with all but
// 1 << its place in the group): 0xff for black, at most 0xfe for white,
// which an unsigned saturating subtraction of 0xfe turns into the 1 or 0
// the row wants.  (An AND with the pixel's bit and an unsigned minimum
// with 1 would do the same, but clang rewrites that pair into three
// operations; both compilers keep these two as they are.)
#include "expand.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Each 128-bit half shuffles within itself: the low half spreads bytes
// `first` and `first` + 1, the high half the two after them.
template <char first> __attribute__((target("avx2"))) __m256i spread() {
    constexpr char a = first, b = first + 1, c = first + 2, d = first + 3;
    return _mm256_setr_epi8(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b, //
                            c, c, c, c, c, c, c, c, d, d, d, d, d, d, d, d);
}

// The 32 elements of four bytes of `bytes` (each 64-bit lane holding the
// same eight), as `spread` picks them.
__attribute__((target("avx2"))) void expand_four(__m256i bytes, __m256i spread,
                                                 unsigned char* row) {
    constexpr std::uint64_t all_but_own_bit = ~std::uint64_t{0x8040201008040201u};
    const __m256i other_pixels = _mm256_set1_epi64x(static_cast<long long>(all_but_own_bit));
    const __m256i white_at_most = _mm256_set1_epi8(static_cast<char>(0xfe));
    __m256i v = _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), other_pixels);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_subs_epu8(v, white_at_most));
}

} // namespace

__attribute__((target("avx2"))) std::size_t
expand_bytes_avx2(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::int64_t eight = 0;
        std::memcpy(&eight, packed + i, sizeof eight);
        __m256i all = _mm256_set1_epi64x(eight);
        expand_four(all, spread<0>(), row + 8 * i);
        expand_four(all, spread<4>(), row + 8 * i + 32);
    }
    if (i + 4 <= bytes) {
        std::int32_t four = 0;
        std::memcpy(&four, packed + i, sizeof four);
        expand_four(_mm256_set1_epi32(four), spread<0>(), row + 8 * i);
        i += 4;
    }
    return i;
}

#else

std::size_t expand_bytes_avx2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
