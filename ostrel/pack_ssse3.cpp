// Packing with SSSE3, 128 elements (sixteen packed bytes) at a time.
// Each element's lowest bit is kept, and a multiply-add by its weight in its
// group of eight (-128 for the leftmost, then 64, 32, ..., 1: the unsigned
// 128 has no signed byte) sums each pair of elements into a 16-bit word.
// Two rounds of horizontal additions sum each group of eight into one word,
// the groups staying in order; that word is the packed byte less 256 when
// the leftmost element is set: -128 to 127, so that a signed saturating
// pack turns it into the packed byte exactly.  Exact for any element
// values, since only the lowest bit of each counts.
//
// A row goes in blocks of sixteen groups and units of two, as row_blocks.h
// lays them out; a unit takes a byte shuffle that reverses each group, a
// shift of each 16-bit word by 7 that moves every byte's lowest bit to its
// top bit, and the byte mask, which reads the top bits off.
#include "pack.h"
#include "row_blocks.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <tmmintrin.h>

namespace {

// Sixteen elements' pairs, weighted.
__attribute__((target("ssse3"))) inline __m128i weighted_pairs(const unsigned char* elements) {
    const __m128i one = _mm_set1_epi8(1);
    const __m128i weights = _mm_set1_epi64x(0x0102040810204080);
    __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(elements)), one);
    return _mm_maddubs_epi16(bits, weights);
}

// The sums of eight groups from 64 elements, in order.
__attribute__((target("ssse3"))) inline __m128i group_sums(const unsigned char* elements) {
    __m128i first = _mm_hadd_epi16(weighted_pairs(elements), weighted_pairs(elements + 16));
    __m128i second = _mm_hadd_epi16(weighted_pairs(elements + 32), weighted_pairs(elements + 48));
    return _mm_hadd_epi16(first, second);
}

// Sixteen packed bytes from 128 elements.
__attribute__((target("ssse3"))) inline void pack_sixteen(const unsigned char* elements,
                                                          unsigned char* packed) {
    __m128i bytes = _mm_packs_epi16(group_sums(elements), group_sums(elements + 64));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed), bytes);
}

// Two packed bytes from sixteen elements.
__attribute__((target("ssse3"))) void pack_two(const unsigned char* elements,
                                               unsigned char* packed) {
    const __m128i reverse = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(elements));
    v = _mm_slli_epi16(_mm_shuffle_epi8(v, reverse), 7);
    auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(v));
    std::memcpy(packed, &bits, sizeof bits); // x86 is little-endian
}

} // namespace

__attribute__((target("ssse3"), flatten)) std::size_t
pack_groups_ssse3(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    return cover_row<16, 2>(
        groups, [&](std::size_t i) { pack_sixteen(row + 8 * i, packed + i); },
        [&](std::size_t i) { pack_two(row + 8 * i, packed + i); });
}

#else

std::size_t pack_groups_ssse3(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
