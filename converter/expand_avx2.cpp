// Expansion with AVX2, sixteen packed bytes to 128 elements: the sixteen
// bytes are loaded into both 128-bit halves of a register, and four byte
// shuffles spread them, four to each vector of thirty-two elements (each
// half spreads two bytes over the sixteen elements they give).  Each
// element then gets every bit set but the one that is its pixel (an OR
// with all but 1 << its place in the group): 0xff for black, at most 0xfe
// for white, which an unsigned saturating subtraction of 0xfe turns into
// the 1 or 0 the row wants.  That is a shuffle, two operations and a store
// for every thirty-two elements, the least these instructions allow: no
// single operation turns a byte into one of its bits.  (An AND with the
// pixel's bit and an unsigned minimum with 1 would do the same, but clang
// rewrites that pair into three operations; both compilers keep these two
// as they are.)
//
// A row goes in blocks of sixteen bytes and units of four, as row_blocks.h
// lays them out.
#include "expand.h"
#include "row_blocks.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Each 128-bit half shuffles within itself: the low half spreads bytes
// `first` and `first` + 1, the high half the two after them.
template <char first> __attribute__((target("avx2"))) __m256i spread() {
    constexpr char a = first, b = first + 1, c = first + 2, d = first + 3;
    return _mm256_setr_epi8(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b, //
                            c, c, c, c, c, c, c, c, d, d, d, d, d, d, d, d);
}

// The 32 elements of the four bytes of `bytes` that `spread` picks.
__attribute__((target("avx2"))) inline void expand_four(__m256i bytes, __m256i spread,
                                                        unsigned char* row) {
    constexpr std::uint64_t all_but_own_bit = ~std::uint64_t{0x8040201008040201u};
    const __m256i other_pixels = _mm256_set1_epi64x(static_cast<long long>(all_but_own_bit));
    const __m256i white_at_most = _mm256_set1_epi8(static_cast<char>(0xfe));
    __m256i v = _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), other_pixels);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_subs_epu8(v, white_at_most));
}

// The 128 elements of sixteen bytes.
__attribute__((target("avx2"))) inline void expand_sixteen(const unsigned char* packed,
                                                           unsigned char* row) {
    __m256i bytes =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(packed)));
    expand_four(bytes, spread<0>(), row);
    expand_four(bytes, spread<4>(), row + 32);
    expand_four(bytes, spread<8>(), row + 64);
    expand_four(bytes, spread<12>(), row + 96);
}

// The 32 elements of four bytes.
__attribute__((target("avx2"))) inline void expand_four_bytes(const unsigned char* packed,
                                                              unsigned char* row) {
    std::int32_t four = 0;
    std::memcpy(&four, packed, sizeof four);
    expand_four(_mm256_set1_epi32(four), spread<0>(), row);
}

} // namespace

__attribute__((target("avx2"), flatten)) std::size_t
expand_bytes_avx2(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    return cover_row<16, 4>(
        bytes, [&](std::size_t i) { expand_sixteen(packed + i, row + 8 * i); },
        [&](std::size_t i) { expand_four_bytes(packed + i, row + 8 * i); });
}

#else

std::size_t expand_bytes_avx2(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
