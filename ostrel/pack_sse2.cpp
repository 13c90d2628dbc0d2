// Packing with SSE2, sixty-four elements (eight packed bytes) at a time.
// Each element's lowest bit is moved to the top of its byte (a shift of
// each 16-bit word by 7; bits that cross into the next byte land below its
// top bit) and a signed comparison with zero turns a set top bit into 0xff.
// Masking those with the weights 128, 64, ..., 1 and adding each group of
// eight with the sum of absolute differences against zero gives the packed
// byte, leftmost element in the top bit.  The sums, one in each 64-bit half,
// are then packed down to bytes in order.
#include "pack.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

namespace {

// The packed bytes of sixteen elements, in the low 16 bits of each half.
__attribute__((target("sse2"))) __m128i pack_sixteen(const unsigned char* elements) {
    const __m128i weights = _mm_set1_epi64x(0x0102040810204080);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(elements));
    __m128i set = _mm_cmplt_epi8(_mm_slli_epi16(v, 7), _mm_setzero_si128());
    return _mm_sad_epu8(_mm_and_si128(set, weights), _mm_setzero_si128());
}

} // namespace

__attribute__((target("sse2"))) std::size_t
pack_groups_sse2(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    std::size_t i = 0;
    for (; i + 8 <= groups; i += 8) {
        const unsigned char* elements = row + 8 * i;
        __m128i low = _mm_packs_epi32(pack_sixteen(elements), pack_sixteen(elements + 16));
        __m128i high = _mm_packs_epi32(pack_sixteen(elements + 32), pack_sixteen(elements + 48));
        __m128i words = _mm_packs_epi32(low, high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(packed + i), _mm_packus_epi16(words, words));
    }
    return i;
}

#else

std::size_t pack_groups_sse2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
