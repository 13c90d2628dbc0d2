// Blocks of lines with AVX2.  The shape is checked 32 bytes at a time (each
// byte equal to the learned block's, or a digit position).  The digits are
// gathered two lanes at a time, each 128-bit half from its own two or three
// 16-byte loads, by byte shuffles that put each output byte's two digits
// side by side, high digit first.  Each gathered digit is checked exactly
// with two table lookups by its nibbles: the low nibble's entry says which
// classes it may belong to ('0'-'9': 0-9; 'A'-'F' and 'a'-'f': 1-6), the
// high nibble's which class it names (3: digits; 4 and 6: letters); any
// other byte (':', '@', 'G', 0x10-0x19, anything with the top bit set, ...)
// has no class in common.  Its value is the low nibble, plus 9 for a
// letter.  A multiply-add joins each pair into a 16-bit high * 16 + low, a
// pack with unsigned saturation turns those into bytes, and the two lanes'
// eight bytes are stored side by side.  A block is counted only when the
// shape and every digit pass.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) __m256i load256(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 0xff in each byte of the chunk at `at` that is as the learned block has it.
__attribute__((target("avx2"))) __m256i chunk_same(const line_layout* layout,
                                                   const unsigned char* block, std::size_t at) {
    __m256i equal = _mm256_cmpeq_epi8(load256(block + at), load256(layout->text + at));
    return _mm256_or_si256(equal, load256(layout->digit + at));
}

// The digits that load `load` of lanes `lane` and `lane + 1` gathers.
__attribute__((target("avx2"))) __m256i gather(const line_layout* layout,
                                               const unsigned char* block, int lane, int load) {
    __m128i low =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + layout->lane_load[lane][load]));
    __m128i high = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(block + layout->lane_load[lane + 1][load]));
    __m256i text = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    return _mm256_shuffle_epi8(text, load256(layout->lane_shuffle[load][lane]));
}

// `loads`: loads a lane takes; `one_pair`: whether a block has at most two
// lanes (the common case, then without a loop over them).
template <int loads, bool one_pair>
__attribute__((target("avx2"))) std::size_t
decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
              unsigned char* out, std::size_t max_blocks) {
    // Per nibble: bit 0 for the class of '0'-'9', bit 1 for the letters.
    const __m256i low_classes = _mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, //
                                                 1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    const __m256i high_classes = _mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                                  0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i letter_add = _mm256_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                                0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i high_low = _mm256_set1_epi16(0x0110); // bytes 16, 1
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int lanes = one_pair ? 2 : layout->lanes;
    const std::size_t last_chunk = length - 32;
    std::size_t blocks = 0;
    for (; blocks < max_blocks && size >= length + line_overread; ++blocks) {
        // Chunks at 0, 32, ..., and the last one ending with the block.
        __m256i same = chunk_same(layout, in, last_chunk);
        for (std::size_t at = 0; at < last_chunk; at += 32)
            same = _mm256_and_si256(same, chunk_same(layout, in, at));
        __m256i classes = _mm256_set1_epi8(-1); // the least, byte by byte
        for (int lane = 0; lane < lanes; lane += 2) {
            __m256i digits =
                _mm256_or_si256(gather(layout, in, lane, 0), gather(layout, in, lane, 1));
            if (loads == 3) digits = _mm256_or_si256(digits, gather(layout, in, lane, 2));
            __m256i low = _mm256_and_si256(digits, nibble);
            __m256i high = _mm256_and_si256(_mm256_srli_epi16(digits, 4), nibble);
            classes =
                _mm256_min_epu8(classes, _mm256_and_si256(_mm256_shuffle_epi8(low_classes, low),
                                                          _mm256_shuffle_epi8(high_classes, high)));
            __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(letter_add, high));
            __m256i words = _mm256_maddubs_epi16(values, high_low);
            // Each half's eight bytes, then the two side by side.
            __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * static_cast<std::size_t>(lane)),
                             _mm256_castsi256_si128(packed));
        }
        __m256i not_hex = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_andnot_si256(not_hex, same)) != -1) break;
        in += length;
        size -= length;
        out += bytes;
    }
    return blocks;
}

} // namespace

__attribute__((target("avx2"))) std::size_t decode_lines_avx2(const line_layout* layout,
                                                              const unsigned char* in,
                                                              std::size_t size, unsigned char* out,
                                                              std::size_t max_lines) {
    if (layout->lanes <= 2)
        return layout->lane_loads == 3 ? decode_blocks<3, true>(layout, in, size, out, max_lines)
                                       : decode_blocks<2, true>(layout, in, size, out, max_lines);
    return layout->lane_loads == 3 ? decode_blocks<3, false>(layout, in, size, out, max_lines)
                                   : decode_blocks<2, false>(layout, in, size, out, max_lines);
}

#else

std::size_t decode_lines_avx2(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
