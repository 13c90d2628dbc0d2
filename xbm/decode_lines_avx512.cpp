// Blocks of lines with AVX-512 and its byte permutations (VBMI), on 512-bit
// registers.  The shape is checked in 64-byte chunks, each compared with
// the learned block under a mask of the bytes that are not digits; the last
// chunk is loaded through a mask that stops at the block's end.  The digits
// are gathered a window of 128 bytes at a time (two loads, the upper one
// through a mask that stops at the block's end) by one permutation across
// both registers, which puts the two digits of each of up to 32 output
// bytes side by side, high digit first.  A second permutation, across a
// 128-byte table indexed by a digit's low seven bits, gives its value, or
// 0x80 for anything that is not a hex digit; the digits themselves are
// OR-ed in beside the values, so that one top bit anywhere says that a
// gathered byte was not a hex digit (its own top bit set included).  A
// multiply-add joins each pair into a 16-bit high * 16 + low, and a
// narrowing store through a mask writes the words' low bytes, exactly the
// window's output.  A block is counted only when the shape and every digit
// pass.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

namespace {

// A hex digit's value by its code, 0x80 for any other code below 128.
struct hex_code_table {
    unsigned char value[128];
};

constexpr hex_code_table make_hex_code_table() {
    hex_code_table table{};
    for (int c = 0; c < 128; ++c) {
        int value = 0x80;
        if (c >= '0' && c <= '9') value = c - '0';
        if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        table.value[c] = static_cast<unsigned char>(value);
    }
    return table;
}

constexpr hex_code_table hex_codes = make_hex_code_table();

__attribute__((target("avx512f"))) __m512i load512(const void* p) {
    return _mm512_loadu_si512(p);
}

// `chunks`, `windows`: a block's counts when known at compile time, 0 when
// they are read from the layout.
template <int chunks_fixed, int windows_fixed>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::size_t
decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
              unsigned char* out, std::size_t max_blocks) {
    const __m512i codes_low = load512(hex_codes.value);
    const __m512i codes_high = load512(hex_codes.value + 64);
    const __m512i high_low = _mm512_set1_epi16(0x0110); // bytes 16, 1
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int chunks = chunks_fixed != 0 ? chunks_fixed : layout->chunks;
    const int windows = windows_fixed != 0 ? windows_fixed : layout->windows;
    const int last = chunks - 1;
    const __mmask64 last_chunk = layout->last_chunk;
    std::size_t blocks = 0;
    for (; blocks < max_blocks && size >= length + line_overread; ++blocks) {
        __mmask64 wrong = 0;
        for (int c = 0; c < last; ++c) {
            wrong |= _mm512_mask_cmpneq_epu8_mask(layout->chunk_fixed[c], load512(in + 64 * c),
                                                  load512(layout->text + 64 * c));
        }
        wrong |= _mm512_mask_cmpneq_epu8_mask(layout->chunk_fixed[last],
                                              _mm512_maskz_loadu_epi8(last_chunk, in + 64 * last),
                                              load512(layout->text + 64 * last));
        __m512i seen = _mm512_setzero_si512(); // top bit: a byte that is no hex digit
        for (int g = 0; g < windows; ++g) {
            const unsigned char* window = in + layout->window_at[g];
            __m512i digits = _mm512_permutex2var_epi8(
                load512(window), load512(layout->window_index[g]),
                _mm512_maskz_loadu_epi8(layout->window_upper[g], window + 64));
            __m512i values = _mm512_permutex2var_epi8(codes_low, digits, codes_high);
            seen = _mm512_ternarylogic_epi32(seen, digits, values, 0xfe); // a | b | c
            __m512i words = _mm512_maddubs_epi16(values, high_low);
            _mm512_mask_cvtepi16_storeu_epi8(out + layout->window_out[g],
                                             layout->window_bytes[g], words);
        }
        wrong |= _mm512_movepi8_mask(seen);
        if (wrong != 0) break;
        in += length;
        size -= length;
        out += bytes;
    }
    return blocks;
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::size_t
decode_lines_avx512(const line_layout* layout, const unsigned char* in, std::size_t size,
                    unsigned char* out, std::size_t max_lines) {
    return decode_blocks<0, 0>(layout, in, size, out, max_lines);
}

#else

std::size_t decode_lines_avx512(const line_layout*, const unsigned char*, std::size_t,
                                unsigned char*, std::size_t) {
    return 0;
}

#endif
