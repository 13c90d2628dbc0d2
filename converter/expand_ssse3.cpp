// Expansion with SSSE3, eight packed bytes to sixty-four elements: a byte
// shuffle spreads two of the bytes over the sixteen elements they give,
// each element keeps the one bit that is its pixel (1 << its place in the
// group), nonzero for black, and the unsigned minimum with 1 turns that
// into the 1 the row wants.
#include "expand.h"

#if defined(__x86_64__) || defined(__i386__)

#include <tmmintrin.h>

namespace {

__attribute__((target("ssse3"))) void expand_eight(const unsigned char* packed,
                                                   unsigned char* row) {
    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i spread[4] = {
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
        _mm_setr_epi8(2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
        _mm_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5),
        _mm_setr_epi8(6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)};
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed));
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_shuffle_epi8(bytes, spread[i]);
        v = _mm_min_epu8(_mm_and_si128(v, bit), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 16 * i), v);
    }
}

} // namespace

__attribute__((target("ssse3"))) std::size_t
expand_bytes_ssse3(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) expand_eight(packed + i, row + 8 * i);
    return i;
}

#else

std::size_t expand_bytes_ssse3(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
