// Packing with SSSE3, sixty-four elements (eight packed bytes) at a time.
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

} // namespace

__attribute__((target("ssse3"))) std::size_t
pack_groups_ssse3(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    const __m128i low_byte = _mm_set1_epi16(0x00ff);
    std::size_t i = 0;
    for (; i + 8 <= groups; i += 8) {
        const unsigned char* elements = row + 8 * i;
        __m128i quarters = _mm_hadd_epi16(weighted_pairs(elements), weighted_pairs(elements + 16));
        __m128i rest = _mm_hadd_epi16(weighted_pairs(elements + 32), weighted_pairs(elements + 48));
        __m128i bytes = _mm_and_si128(_mm_hadd_epi16(quarters, rest), low_byte);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(packed + i), _mm_packus_epi16(bytes, bytes));
    }
    return i;
}

#else

std::size_t pack_groups_ssse3(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
