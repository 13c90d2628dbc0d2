// Packing with AVX2, 256 elements (thirty-two packed bytes) at a time.
// Each element's lowest bit is kept (an AND that also loads the elements),
// and a multiply-add by its weight in its group of eight (-128 for the
// leftmost, then 64, 32, ..., 1: the unsigned 128 has no signed byte) sums
// each pair of elements into a 16-bit word.  Two rounds of horizontal
// additions sum each group into one word, which is the packed byte less
// 256 when the leftmost element is set: -128 to 127, so that a signed
// saturating pack turns it into the packed byte exactly.  Every step works
// within the 128-bit halves, so the bytes come out in pairs taken in turn
// from the two halves; a permutation of 64-bit quarters and a byte shuffle
// put them in order.  That is 26 instructions for 256 elements, against 40
// for a load, a shuffle that reverses each group, a shift that brings each
// lowest bit to the top, a byte mask and a store for every thirty-two.
// Exact for any element values, since only the lowest bit of each counts.
//
// A row goes in blocks of thirty-two groups and units of four, as
// row_blocks.h lays them out; a unit takes the shuffle, shift and byte
// mask.
#include "pack.h"
#include "row_blocks.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Thirty-two elements' pairs, weighted: sixteen words.
__attribute__((target("avx2"))) inline __m256i weighted_pairs(const unsigned char* elements) {
    const __m256i lowest = _mm256_set1_epi8(1);
    const __m256i weights = _mm256_set1_epi64x(0x0102040810204080);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(elements));
    return _mm256_maddubs_epi16(_mm256_and_si256(v, lowest), weights);
}

// Sixteen groups' sums from 128 elements; in each half, the groups of that
// half of each 32 elements.
__attribute__((target("avx2"))) inline __m256i group_sums(const unsigned char* elements) {
    __m256i first = _mm256_hadd_epi16(weighted_pairs(elements), weighted_pairs(elements + 32));
    __m256i second =
        _mm256_hadd_epi16(weighted_pairs(elements + 64), weighted_pairs(elements + 96));
    return _mm256_hadd_epi16(first, second);
}

// Thirty-two packed bytes from 256 elements.
__attribute__((target("avx2"))) inline void pack_thirty_two(const unsigned char* row,
                                                            unsigned char* packed) {
    // The pairs of each half come out as bytes 0-7 of one half, then 0-7 of
    // the other, after the permutation; they are taken in turn.
    const __m256i in_order =
        _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, //
                         0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    __m256i bytes = _mm256_packs_epi16(group_sums(row), group_sums(row + 128));
    bytes = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(bytes, 0xd8), in_order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed), bytes);
}

// Four packed bytes from 32 elements: a byte shuffle reverses each group of
// eight, a shift of each 16-bit word by 7 moves every byte's lowest bit to
// its top bit (bits that cross into the next byte land below its top bit)
// and the byte mask reads the top bits off.
__attribute__((target("avx2"))) void pack_four(const unsigned char* row, unsigned char* packed) {
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    v = _mm256_slli_epi16(_mm256_shuffle_epi8(v, reverse), 7);
    auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    std::memcpy(packed, &bits, sizeof bits); // x86 is little-endian
}

} // namespace

__attribute__((target("avx2"), flatten)) std::size_t
pack_groups_avx2(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    return cover_row<32, 4>(
        groups, [&](std::size_t i) { pack_thirty_two(row + 8 * i, packed + i); },
        [&](std::size_t i) { pack_four(row + 8 * i, packed + i); });
}

#else

std::size_t pack_groups_avx2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
