// Packing with AVX-512, sixty-four elements (eight packed bytes) to a
// 512-bit vector: a byte shuffle reverses each group of eight, so that its
// leftmost element comes last, and a test of each byte's lowest bit sets
// bit 8k + j of a mask register for element 8k + 7 - j: the mask is the
// eight packed bytes.  The groups left over are loaded and stored through
// masks.
#include "pack.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Packs `groups` groups (at most eight) from `row` into `packed`; elements
// beyond them are not read.
__attribute__((target("avx512f,avx512bw"))) void
pack_eight_groups(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    const __m512i reverse = _mm512_set4_epi32(0x08090a0b, 0x0c0d0e0f, 0x00010203, 0x04050607);
    const __m512i lowest = _mm512_set1_epi8(1);
    const __mmask64 elements = groups == 8 ? ~__mmask64{0} : (__mmask64{1} << (8 * groups)) - 1;
    __m512i v = _mm512_shuffle_epi8(_mm512_maskz_loadu_epi8(elements, row), reverse);
    std::uint64_t bits = _mm512_test_epi8_mask(v, lowest);
    std::memcpy(packed, &bits, groups); // x86 is little-endian
}

} // namespace

__attribute__((target("avx512f,avx512bw"))) std::size_t
pack_groups_avx512(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    std::size_t i = 0;
    // Two vectors a pass, which halves the loop's own instructions.
    for (; i + 16 <= groups; i += 16) {
        pack_eight_groups(row + 8 * i, 8, packed + i);
        pack_eight_groups(row + 8 * i + 64, 8, packed + i + 8);
    }
    if (i + 8 <= groups) {
        pack_eight_groups(row + 8 * i, 8, packed + i);
        i += 8;
    }
    if (i < groups) pack_eight_groups(row + 8 * i, groups - i, packed + i);
    return groups;
}

#else

std::size_t pack_groups_avx512(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
