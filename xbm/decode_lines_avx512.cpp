// Blocks of lines with AVX-512 and its byte permutations (VBMI), on 512-bit
// registers.  The shape is checked in 64-byte chunks: each, with 0x7f OR-ed
// in where a digit stands, must equal the learned chunk with the same, so
// that a digit position holds a code below 128 and every other byte is the
// learned one; the last chunk is loaded through a mask that stops at the
// block's end, so that the bytes past it read as the learned block's
// zeros.  The digits are gathered a window of 128 bytes at a time (two
// loads, the upper one through a mask that stops at the block's end) by
// one permutation across both registers, which puts the two digits of each
// of up to 32 output bytes side by side, high digit first.  A second
// permutation, across a 128-byte table indexed by a digit's low seven bits,
// gives its value, or 0x80 for any code that is no hex digit.  A
// multiply-add joins each pair into a 16-bit high * 16 + low, and a
// narrowing store through a mask writes the words' low bytes, exactly the
// window's output.  Every check keeps or clears the bits of one 64-bit
// mask, and a block is counted only when all of them are still set.
#include "decode_lines.h"

#include "hex.h"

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
        int value = hex_digit_value(c);
        table.value[c] = static_cast<unsigned char>(value == not_hex ? 0x80 : value);
    }
    return table;
}

constexpr hex_code_table hex_codes = make_hex_code_table();

__attribute__((target("avx512f"))) __m512i load512(const void* p) {
    return _mm512_loadu_si512(p);
}

// One window's digits checked and decoded: its output bytes stored at
// `out`, and *ok kept only for the bytes of the gathered vector that are hex
// digits (their codes are below 128, as the shape check makes sure).
// `index` is the window's, `upper` its upper half's bytes, `bytes` its
// output bytes.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) inline void
decode_window(const unsigned char* window, __m512i index, __mmask64 upper, __mmask32 bytes,
              unsigned char* out, __mmask64* ok) {
    const __m512i codes_low = load512(hex_codes.value);
    const __m512i codes_high = load512(hex_codes.value + 64);
    const __m512i high_low = _mm512_set1_epi16(0x0110); // bytes 16, 1
    const __m512i top_bit = _mm512_set1_epi8(static_cast<char>(0x80));
    __m512i digits = _mm512_permutex2var_epi8(load512(window), index,
                                              _mm512_maskz_loadu_epi8(upper, window + 64));
    __m512i values = _mm512_permutex2var_epi8(codes_low, digits, codes_high);
    *ok = _mm512_mask_testn_epi8_mask(*ok, values, top_bit);
    _mm512_mask_cvtepi16_storeu_epi8(out, bytes, _mm512_maddubs_epi16(values, high_low));
}

// `ok` kept for the bytes of a chunk that are as the learned block has them
// (every byte the same, with 0x7f OR-ed in where a digit stands).
__attribute__((target("avx512f,avx512bw"))) inline __mmask64
chunk_ok(__mmask64 ok, __m512i chunk, __m512i digit, __m512i learned) {
    return _mm512_mask_cmpeq_epu8_mask(ok, _mm512_or_si512(chunk, digit), learned);
}

// 0x7f where a digit of the learned chunk at `at` stands, 0 elsewhere.
__attribute__((target("avx512f"))) inline __m512i digit_chunk(const line_layout* layout,
                                                              std::size_t at) {
    return _mm512_and_si512(load512(layout->digit + at), _mm512_set1_epi8(0x7f));
}

// The learned chunk at `at`, with 0x7f where a digit stands.
__attribute__((target("avx512f"))) inline __m512i learned_chunk(const line_layout* layout,
                                                                std::size_t at) {
    return _mm512_or_si512(load512(layout->text + at), digit_chunk(layout, at));
}

// Blocks of four chunks and two windows, the shape of every common
// writer's lines, with the layout's vectors and masks held in registers.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::size_t
decode_four_chunks_two_windows(const line_layout* layout, const unsigned char* in, std::size_t size,
                               unsigned char* out, std::size_t max_blocks) {
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const __m512i digit0 = digit_chunk(layout, 0);
    const __m512i digit1 = digit_chunk(layout, 64);
    const __m512i digit2 = digit_chunk(layout, 128);
    const __m512i digit3 = digit_chunk(layout, 192);
    const __m512i learned0 = learned_chunk(layout, 0);
    const __m512i learned1 = learned_chunk(layout, 64);
    const __m512i learned2 = learned_chunk(layout, 128);
    const __m512i learned3 = learned_chunk(layout, 192);
    const __mmask64 last_chunk = layout->last_chunk;
    const __m512i index0 = load512(layout->window_index[0]);
    const __m512i index1 = load512(layout->window_index[1]);
    const auto at0 = static_cast<std::size_t>(layout->window_at[0]);
    const auto at1 = static_cast<std::size_t>(layout->window_at[1]);
    const auto out1 = static_cast<std::size_t>(layout->window_out[1]);
    const __mmask64 upper0 = layout->window_upper[0];
    const __mmask64 upper1 = layout->window_upper[1];
    const __mmask32 bytes0 = layout->window_bytes[0];
    const __mmask32 bytes1 = layout->window_bytes[1];
    const std::size_t most = blocks_within(length, size, max_blocks);
    std::size_t blocks = 0;
    for (; blocks < most; ++blocks) {
        __mmask64 ok = chunk_ok(~__mmask64{0}, load512(in), digit0, learned0);
        ok = chunk_ok(ok, load512(in + 64), digit1, learned1);
        ok = chunk_ok(ok, load512(in + 128), digit2, learned2);
        ok = chunk_ok(ok, _mm512_maskz_loadu_epi8(last_chunk, in + 192), digit3, learned3);
        decode_window(in + at0, index0, upper0, bytes0, out, &ok);
        decode_window(in + at1, index1, upper1, bytes1, out + out1, &ok);
        if (_kortestc_mask64_u8(ok, ok) == 0) break; // not all set
        in += length;
        out += bytes;
    }
    return blocks;
}

// Blocks of any shape, the counts, vectors and masks read from the layout.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::size_t
decode_any_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
                  unsigned char* out, std::size_t max_blocks) {
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int last = layout->chunks - 1;
    const __mmask64 last_chunk = layout->last_chunk;
    const std::size_t most = blocks_within(length, size, max_blocks);
    std::size_t blocks = 0;
    for (; blocks < most; ++blocks) {
        __mmask64 ok = ~__mmask64{0};
        for (int c = 0; c < last; ++c) {
            std::size_t at = 64 * static_cast<std::size_t>(c);
            ok = chunk_ok(ok, load512(in + at), digit_chunk(layout, at), learned_chunk(layout, at));
        }
        std::size_t at = 64 * static_cast<std::size_t>(last);
        ok = chunk_ok(ok, _mm512_maskz_loadu_epi8(last_chunk, in + at), digit_chunk(layout, at),
                      learned_chunk(layout, at));
        for (int g = 0; g < layout->windows; ++g) {
            decode_window(in + layout->window_at[g], load512(layout->window_index[g]),
                          layout->window_upper[g], layout->window_bytes[g],
                          out + layout->window_out[g], &ok);
        }
        if (_kortestc_mask64_u8(ok, ok) == 0) break; // not all set
        in += length;
        out += bytes;
    }
    return blocks;
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::size_t
decode_lines_avx512(const line_layout* layout, const unsigned char* in, std::size_t size,
                    unsigned char* out, std::size_t max_lines) {
    if (layout->chunks == 4 && layout->windows == 2)
        return decode_four_chunks_two_windows(layout, in, size, out, max_lines);
    return decode_any_blocks(layout, in, size, out, max_lines);
}

#else

std::size_t decode_lines_avx512(const line_layout*, const unsigned char*, std::size_t,
                                unsigned char*, std::size_t) {
    return 0;
}

#endif
