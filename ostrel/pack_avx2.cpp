// Packing with AVX2, thirty-two elements (four packed bytes) to a 256-bit
// vector: a byte shuffle reverses each group of eight, so that its leftmost
// element comes last; a shift of each 16-bit word by 7 moves every byte's
// lowest bit to its top bit (bits that cross into the next byte land below
// its top bit and are not read); the byte mask then reads off the top bits,
// element 8k + 7 - j giving bit 8k + j.  Exact for any element values, since
// only the lowest bit of each reaches the mask.
#include "pack.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) void pack_four(const unsigned char* row, unsigned char* packed) {
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    v = _mm256_slli_epi16(_mm256_shuffle_epi8(v, reverse), 7);
    auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    std::memcpy(packed, &bits, sizeof bits); // x86 is little-endian
}

} // namespace

__attribute__((target("avx2"))) std::size_t
pack_groups_avx2(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    std::size_t i = 0;
    for (; i + 8 <= groups; i += 8) {
        pack_four(row + 8 * i, packed + i);
        pack_four(row + 8 * i + 32, packed + i + 4);
    }
    if (i + 4 <= groups) {
        pack_four(row + 8 * i, packed + i);
        i += 4;
    }
    return i;
}

#else

std::size_t pack_groups_avx2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
