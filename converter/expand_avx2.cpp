// Expansion with AVX2, four packed bytes to thirty-two elements: the four
// bytes are copied to every 32-bit lane, a byte shuffle spreads each over
// the eight elements it gives, and each element keeps the one bit that is
// its pixel (1 << its place in the group), nonzero for black.  The unsigned
// minimum with 1 turns that into the 1 the row wants.
#include "expand.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Each 128-bit half shuffles within itself: the low half spreads bytes 0 and
// 1, the high half bytes 2 and 3 of its own copy.
__attribute__((target("avx2"))) void expand_four(const unsigned char* packed, unsigned char* row) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    const __m256i one = _mm256_set1_epi8(1);
    std::int32_t four = 0;
    std::memcpy(&four, packed, sizeof four);
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(four), spread);
    v = _mm256_min_epu8(_mm256_and_si256(v, bit), one);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), v);
}

} // namespace

__attribute__((target("avx2"))) std::size_t
expand_bytes_avx2(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        expand_four(packed + i, row + 8 * i);
        expand_four(packed + i + 4, row + 8 * i + 32);
    }
    if (i + 4 <= bytes) {
        expand_four(packed + i, row + 8 * i);
        i += 4;
    }
    return i;
}

#else

std::size_t expand_bytes_avx2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
