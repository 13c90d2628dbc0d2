// Lines with AVX2.  The shape is checked 32 bytes at a time (each byte equal
// to the learned line's, or a digit position).  The digits are gathered two
// lanes at a time, each 128-bit half from its own two 16-byte loads, by byte
// shuffles that put each output byte's two digits side by side, high digit
// first.  Each gathered digit is checked exactly with two table lookups by
// its nibbles: the low nibble's entry says which classes it may belong to
// ('0'-'9': 0-9; 'A'-'F' and 'a'-'f': 1-6), the high nibble's which class
// it names (3: digits; 4 and 6: letters); any other byte (':', '@', 'G',
// 0x10-0x19, anything with the top bit set, ...) has no class in common.
// Bytes that gather nothing are filled with a '0', which passes.  Its value
// is the low nibble, plus 9 for a letter.  A multiply-add joins
// each pair into a 16-bit high * 16 + low, and a pack with unsigned
// saturation turns those into bytes.  A line is counted only when the shape
// and every digit pass.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) __m256i load256(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 0xff in each byte of the chunk at `at` that is as the learned line has it.
__attribute__((target("avx2"))) __m256i chunk_same(const line_layout* layout,
                                                   const unsigned char* line, std::size_t at) {
    __m256i equal = _mm256_cmpeq_epi8(load256(line + at), load256(layout->text + at));
    return _mm256_or_si256(equal, load256(layout->digit + at));
}

__attribute__((target("avx2"))) __m256i load_two_halves(const unsigned char* low,
                                                        const unsigned char* high) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

} // namespace

__attribute__((target("avx2"))) std::size_t decode_lines_avx2(const line_layout* layout,
                                                              const unsigned char* in,
                                                              std::size_t size, unsigned char* out,
                                                              std::size_t max_lines) {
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
    const std::size_t last_chunk = length - 32;
    std::size_t lines = 0;
    for (; lines < max_lines && size >= length + line_overread; ++lines) {
        // Chunks at 0, 32, ..., and the last one ending with the line.
        __m256i same = chunk_same(layout, in, last_chunk);
        for (std::size_t at = 0; at < last_chunk; at += 32)
            same = _mm256_and_si256(same, chunk_same(layout, in, at));
        __m256i classes = _mm256_set1_epi8(-1); // the least, byte by byte
        for (int lane = 0; lane < layout->lanes; lane += 2) {
            const std::uint8_t* loads = layout->lane_load[lane];
            __m256i first = load_two_halves(in + loads[0], in + loads[2]);
            __m256i second = load_two_halves(in + loads[1], in + loads[3]);
            __m256i digits = _mm256_or_si256(
                _mm256_shuffle_epi8(first, load256(layout->lane_shuffle[0][lane])),
                _mm256_shuffle_epi8(second, load256(layout->lane_shuffle[1][lane])));
            digits = _mm256_or_si256(digits, load256(layout->lane_filler[lane]));
            __m256i low = _mm256_and_si256(digits, nibble);
            __m256i high = _mm256_and_si256(_mm256_srli_epi16(digits, 4), nibble);
            classes =
                _mm256_min_epu8(classes, _mm256_and_si256(_mm256_shuffle_epi8(low_classes, low),
                                                          _mm256_shuffle_epi8(high_classes, high)));
            __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(letter_add, high));
            __m256i words = _mm256_maddubs_epi16(values, high_low);
            __m256i bytes = _mm256_packus_epi16(words, words);
            // Eight bytes from each half; the second store overwrites what
            // the first wrote past its lane.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + layout->lane_output[lane]),
                             _mm256_castsi256_si128(bytes));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + layout->lane_output[lane + 1]),
                             _mm256_extracti128_si256(bytes, 1));
        }
        __m256i not_hex = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_andnot_si256(not_hex, same)) != -1) break;
        in += length;
        size -= length;
        out += layout->bytes;
    }
    return lines;
}

#else

std::size_t decode_lines_avx2(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
