// Packing with SSSE3, 128 elements (sixteen packed bytes) at a time.
// Each element's lowest bit is kept, and a multiply-add by its weight in its
// group of eight (-128 for the leftmost, then 64, 32, ..., 1: the unsigned
// 128 has no signed byte) sums each pair of elements into a 16-bit word.
// Two rounds of horizontal additions sum each group of eight into one word,
// the groups staying in order; that word is the packed byte less 256 when
// the leftmost element is set, so its low byte is the packed byte.  Exact
// for any element values, since only the lowest bit of each counts.
#include "pack.h"

#if defined(__x86_64__) || defined(__i386__)

#include <tmmintrin.h>

namespace {

// Sixteen elements' pairs, weighted.
__attribute__((target("ssse3"))) __m128i weighted_pairs(const unsigned char* elements) {
    const __m128i one = _mm_set1_epi8(1);
    const __m128i weights = _mm_set1_epi64x(0x0102040810204080);
    __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(elements)), one);
    return _mm_maddubs_epi16(bits, weights);
}

// Sixteen packed bytes from 128 elements.
__attribute__((target("ssse3"))) void pack_sixteen(const unsigned char* elements,
                                                   unsigned char* packed) {
    const __m128i low_byte = _mm_set1_epi16(0x00ff);
    __m128i quarters[4];
    for (std::size_t i = 0; i < 4; ++i)
        quarters[i] = _mm_hadd_epi16(weighted_pairs(elements + 32 * i),
                                     weighted_pairs(elements + 32 * i + 16));
    __m128i first = _mm_and_si128(_mm_hadd_epi16(quarters[0], quarters[1]), low_byte);
    __m128i second = _mm_and_si128(_mm_hadd_epi16(quarters[2], quarters[3]), low_byte);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed), _mm_packus_epi16(first, second));
}

} // namespace

__attribute__((target("ssse3"))) std::size_t
pack_groups_ssse3(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    std::size_t i = 0;
    for (; i + 32 <= groups; i += 32) {
        pack_sixteen(row + 8 * i, packed + i);
        pack_sixteen(row + 8 * i + 128, packed + i + 16);
    }
    if (i + 16 <= groups) {
        pack_sixteen(row + 8 * i, packed + i);
        i += 16;
    }
    return i;
}

#else

std::size_t pack_groups_ssse3(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
