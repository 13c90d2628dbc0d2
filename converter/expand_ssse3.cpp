// Expansion with SSSE3, sixteen packed bytes to 128 elements: a byte
// shuffle spreads two of the bytes over the sixteen elements they give,
// and each element gets every bit set but the one that is its pixel
// (1 << its place in the group): 0xff for black, at most 0xfe for white,
// which an unsigned saturating subtraction of 0xfe turns into the 1 or 0
// the row wants (as in expand_avx2.cpp).  With two-operand instructions
// each shuffle first copies the bytes it spreads: five instructions for
// every sixteen elements, the store included.
//
// A row goes in blocks of sixteen bytes and units of two, as row_blocks.h
// lays them out.
#include "expand.h"
#include "row_blocks.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <tmmintrin.h>

namespace {

// The sixteen elements of the two bytes of `bytes` that `spread` picks.
__attribute__((target("ssse3"))) inline void expand_two(__m128i bytes, __m128i spread,
                                                        unsigned char* row) {
    constexpr std::uint64_t all_but_own_bit = ~std::uint64_t{0x8040201008040201u};
    const __m128i other_pixels = _mm_set1_epi64x(static_cast<long long>(all_but_own_bit));
    const __m128i white_at_most = _mm_set1_epi8(static_cast<char>(0xfe));
    __m128i v = _mm_or_si128(_mm_shuffle_epi8(bytes, spread), other_pixels);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_subs_epu8(v, white_at_most));
}

// The 128 elements of sixteen bytes.
__attribute__((target("ssse3"))) inline void expand_sixteen(const unsigned char* packed,
                                                            unsigned char* row) {
    // Bytes 2i and 2i + 1, each eight times.
    const __m128i spread[8] = {_mm_set_epi64x(0x0101010101010101, 0x0000000000000000),
                               _mm_set_epi64x(0x0303030303030303, 0x0202020202020202),
                               _mm_set_epi64x(0x0505050505050505, 0x0404040404040404),
                               _mm_set_epi64x(0x0707070707070707, 0x0606060606060606),
                               _mm_set_epi64x(0x0909090909090909, 0x0808080808080808),
                               _mm_set_epi64x(0x0b0b0b0b0b0b0b0b, 0x0a0a0a0a0a0a0a0a),
                               _mm_set_epi64x(0x0d0d0d0d0d0d0d0d, 0x0c0c0c0c0c0c0c0c),
                               _mm_set_epi64x(0x0f0f0f0f0f0f0f0f, 0x0e0e0e0e0e0e0e0e)};
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed));
    for (std::size_t i = 0; i < 8; ++i) expand_two(bytes, spread[i], row + 16 * i);
}

// The sixteen elements of two bytes.
__attribute__((target("ssse3"))) inline void expand_two_bytes(const unsigned char* packed,
                                                              unsigned char* row) {
    std::uint16_t two = 0;
    std::memcpy(&two, packed, sizeof two);
    const __m128i spread = _mm_set_epi64x(0x0101010101010101, 0x0000000000000000);
    expand_two(_mm_cvtsi32_si128(two), spread, row);
}

} // namespace

__attribute__((target("ssse3"), flatten)) std::size_t
expand_bytes_ssse3(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    return cover_row<16, 2>(
        bytes, [&](std::size_t i) { expand_sixteen(packed + i, row + 8 * i); },
        [&](std::size_t i) { expand_two_bytes(packed + i, row + 8 * i); });
}

#else

std::size_t expand_bytes_ssse3(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
