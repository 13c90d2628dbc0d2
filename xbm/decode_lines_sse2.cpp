// Lines with SSE2.  The shape is checked sixteen bytes at a time (each byte
// equal to the learned line's, or a digit position).  With no byte shuffle
// in SSE2, the digits are gathered eight pairs to a vector by 16-bit
// inserts, high digit first.  Each digit is checked exactly with unsigned
// range tests: c - '0' at most 9 is a decimal digit, (c | 0x20) - 'a' at most
// 5 a letter; anything else (':', '@', '`', 'G', 0x10-0x19, ...) fails
// both.  Its value is c - '0' or the letter's plus 10; each pair then gives
// high * 16 + low in a 16-bit word, and a pack turns eight words into the
// line's next eight bytes.  A line is counted only when the shape and every
// digit pass.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace {

__attribute__((target("sse2"))) __m128i load128(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 0xff in each byte of the chunk at `at` that is as the learned line has it.
__attribute__((target("sse2"))) __m128i chunk_same(const line_layout* layout,
                                                   const unsigned char* line, std::size_t at) {
    return _mm_or_si128(_mm_cmpeq_epi8(load128(line + at), load128(layout->text + at)),
                        load128(layout->digit + at));
}

// The two digits at `at` in the line, as one 16-bit lane's bits (signed,
// as _mm_insert_epi16 takes them).
std::int16_t digit_pair(const unsigned char* line, std::uint8_t at) {
    std::int16_t pair = 0;
    std::memcpy(&pair, line + at, sizeof pair);
    return pair;
}

// The eight pairs of digits at `at` in the line, side by side.
__attribute__((target("sse2"))) __m128i gather_eight(const unsigned char* line,
                                                     const std::uint8_t* at) {
    __m128i v = _mm_cvtsi32_si128(digit_pair(line, at[0]));
    v = _mm_insert_epi16(v, digit_pair(line, at[1]), 1);
    v = _mm_insert_epi16(v, digit_pair(line, at[2]), 2);
    v = _mm_insert_epi16(v, digit_pair(line, at[3]), 3);
    v = _mm_insert_epi16(v, digit_pair(line, at[4]), 4);
    v = _mm_insert_epi16(v, digit_pair(line, at[5]), 5);
    v = _mm_insert_epi16(v, digit_pair(line, at[6]), 6);
    return _mm_insert_epi16(v, digit_pair(line, at[7]), 7);
}

// x <= limit, unsigned, byte by byte: 0xff where true.
__attribute__((target("sse2"))) __m128i at_most(__m128i x, __m128i limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(x, limit), x);
}

} // namespace

__attribute__((target("sse2"))) std::size_t decode_lines_sse2(const line_layout* layout,
                                                              const unsigned char* in,
                                                              std::size_t size, unsigned char* out,
                                                              std::size_t max_lines) {
    const __m128i zero_char = _mm_set1_epi8('0');
    const __m128i lower_a = _mm_set1_epi8('a');
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i five = _mm_set1_epi8(5);
    const __m128i ten = _mm_set1_epi8(10);
    const __m128i low_byte = _mm_set1_epi16(0x00ff);
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const std::size_t last_chunk = length - 16;
    std::size_t lines = 0;
    for (; lines < max_lines && size >= length + line_overread; ++lines) {
        // Chunks at 0, 16, ..., and the last one ending with the line.
        __m128i same = chunk_same(layout, in, last_chunk);
        for (std::size_t at = 0; at < last_chunk; at += 16)
            same = _mm_and_si128(same, chunk_same(layout, in, at));
        // Eight bytes at a time; pair_at is padded with a real pair, so the
        // bytes past the line's output are harmless scratch.
        for (std::size_t b = 0; b < bytes; b += 8) {
            __m128i digits = gather_eight(in, layout->pair_at + b);
            __m128i decimal = _mm_sub_epi8(digits, zero_char);
            __m128i letter = _mm_sub_epi8(_mm_or_si128(digits, case_bit), lower_a);
            __m128i is_decimal = at_most(decimal, nine);
            __m128i is_letter = at_most(letter, five);
            same = _mm_and_si128(same, _mm_or_si128(is_decimal, is_letter));
            __m128i values = _mm_or_si128(_mm_and_si128(is_decimal, decimal),
                                          _mm_and_si128(is_letter, _mm_add_epi8(letter, ten)));
            // Each word holds (high, low): high * 16 + low.
            __m128i words = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, low_byte), 4),
                                         _mm_srli_epi16(values, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(words, words));
        }
        if (_mm_movemask_epi8(same) != 0xffff) break;
        in += length;
        size -= length;
        out += bytes;
    }
    return lines;
}

#else

std::size_t decode_lines_sse2(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
