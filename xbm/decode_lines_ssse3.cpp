// Blocks of lines with SSSE3: the AVX2 way on 128-bit vectors, lanes taken
// two at a time.  The shape is checked 16 bytes at a time (each byte equal
// to the learned block's, or a digit position), the chunks of a block in
// one straight run.  Each lane's digits are gathered from its two or three
// 16-byte loads by byte shuffles that put each output byte's two digits
// side by side, high digit first.  Each gathered digit is checked exactly
// with two table lookups by its nibbles: the low nibble's entry says which
// classes it may belong to ('0'-'9': 0-9; 'A'-'F' and 'a'-'f': 1-6), the
// high nibble's which class it names (3: digits; 4 and 6: letters) and what
// a letter adds to its low nibble (9); any other byte (':', '@', 'G',
// 0x10-0x19, anything with the top bit set, ...) has no class in common.  A
// multiply-add joins each pair into a 16-bit high * 16 + low, and a pack
// with unsigned saturation turns two lanes' words into their sixteen bytes.
// A block is counted only when the shape and every digit pass.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <tmmintrin.h>

namespace {

__attribute__((target("ssse3"))) __m128i load128(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The layout's own vectors are aligned, so that they fold into the
// instructions that use them.
__attribute__((target("ssse3"))) __m128i load_aligned(const unsigned char* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// 0xff in each byte of the chunk at `at` that is as the learned block has it
// (`at` a multiple of 16).
__attribute__((target("ssse3"))) __m128i chunk_same(const line_layout* layout,
                                                    const unsigned char* block, std::size_t at) {
    __m128i equal = _mm_cmpeq_epi8(load128(block + at), load_aligned(layout->text + at));
    return _mm_or_si128(equal, load_aligned(layout->digit + at));
}

// 0xff in each byte of the block that is as the learned one has it: the
// `chunks` chunks at 0, 16, ... (at most 15) in one straight run, entered
// at their number, and the last chunk, which ends with the block.
static_assert((block_max - 16 + 15) / 16 <= 15, "the run of chunk checks covers a block");
__attribute__((target("ssse3"))) __m128i block_same(const line_layout* layout,
                                                    const unsigned char* block, std::size_t chunks,
                                                    std::size_t last_chunk) {
    __m128i same = _mm_or_si128(
        _mm_cmpeq_epi8(load128(block + last_chunk), load128(layout->text + last_chunk)),
        load128(layout->digit + last_chunk));
    // clang-format off
    switch (chunks) {
    case 15: same = _mm_and_si128(same, chunk_same(layout, block, 224)); [[fallthrough]];
    case 14: same = _mm_and_si128(same, chunk_same(layout, block, 208)); [[fallthrough]];
    case 13: same = _mm_and_si128(same, chunk_same(layout, block, 192)); [[fallthrough]];
    case 12: same = _mm_and_si128(same, chunk_same(layout, block, 176)); [[fallthrough]];
    case 11: same = _mm_and_si128(same, chunk_same(layout, block, 160)); [[fallthrough]];
    case 10: same = _mm_and_si128(same, chunk_same(layout, block, 144)); [[fallthrough]];
    case 9: same = _mm_and_si128(same, chunk_same(layout, block, 128)); [[fallthrough]];
    case 8: same = _mm_and_si128(same, chunk_same(layout, block, 112)); [[fallthrough]];
    case 7: same = _mm_and_si128(same, chunk_same(layout, block, 96)); [[fallthrough]];
    case 6: same = _mm_and_si128(same, chunk_same(layout, block, 80)); [[fallthrough]];
    case 5: same = _mm_and_si128(same, chunk_same(layout, block, 64)); [[fallthrough]];
    case 4: same = _mm_and_si128(same, chunk_same(layout, block, 48)); [[fallthrough]];
    case 3: same = _mm_and_si128(same, chunk_same(layout, block, 32)); [[fallthrough]];
    case 2: same = _mm_and_si128(same, chunk_same(layout, block, 16)); [[fallthrough]];
    case 1: same = _mm_and_si128(same, chunk_same(layout, block, 0)); [[fallthrough]];
    default: break;
    }
    // clang-format on
    return same;
}

// Where one lane's loads start, and their shuffles.
template <std::size_t loads> struct lane_gather {
    std::size_t at[loads];
    __m128i shuffle[loads];
};

template <std::size_t loads>
__attribute__((target("ssse3"))) lane_gather<loads> lane_gather_of(const line_layout* layout,
                                                                   int lane) {
    lane_gather<loads> gather{};
    for (std::size_t load = 0; load < loads; ++load) {
        gather.at[load] = layout->lane_load[lane][load];
        gather.shuffle[load] = load_aligned(layout->lane_shuffle[load][lane]);
    }
    return gather;
}

// The 16-bit words high * 16 + low of a lane's pairs of digits; their
// classes are folded into *classes.
template <std::size_t loads>
__attribute__((target("ssse3"))) __m128i lane_words(const lane_gather<loads>& gather,
                                                    const unsigned char* block, __m128i* classes) {
    // Per low nibble, the classes it may belong to: 0x10 for '0'-'9', 0x20
    // for the letters.  Per high nibble, the class it names, and below it
    // what a letter adds to its low nibble.
    const __m128i low_classes =
        _mm_setr_epi8(0x10, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x10, 0x10, 0x10, 0, 0, 0, 0, 0, 0);
    const __m128i high_classes =
        _mm_setr_epi8(0, 0, 0, 0x10, 0x29, 0, 0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i high_low = _mm_set1_epi16(0x0110); // bytes 16, 1
    __m128i digits = _mm_shuffle_epi8(load128(block + gather.at[0]), gather.shuffle[0]);
    for (std::size_t load = 1; load < loads; ++load)
        digits = _mm_or_si128(
            digits, _mm_shuffle_epi8(load128(block + gather.at[load]), gather.shuffle[load]));
    __m128i low = _mm_and_si128(digits, nibble);
    __m128i high = _mm_shuffle_epi8(high_classes, _mm_and_si128(_mm_srli_epi16(digits, 4), nibble));
    *classes = _mm_min_epu8(*classes, _mm_and_si128(_mm_shuffle_epi8(low_classes, low), high));
    __m128i values = _mm_add_epi8(low, _mm_and_si128(high, nibble));
    return _mm_maddubs_epi16(values, high_low);
}

// `loads`: loads a lane takes; `one_pair`: whether a block has at most two
// lanes (the common case: their gathers are then kept at hand).
template <std::size_t loads, bool one_pair>
__attribute__((target("ssse3"))) std::size_t
decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
              unsigned char* out, std::size_t max_blocks) {
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int lanes = one_pair ? 2 : layout->lanes;
    const std::size_t last_chunk = length - 16;
    const std::size_t chunks = (last_chunk + 15) / 16;
    const lane_gather<loads> first_pair[2] = {lane_gather_of<loads>(layout, 0),
                                              lane_gather_of<loads>(layout, 1)};
    // The blocks the bytes hold, with the bytes a load may read past one.
    std::size_t blocks = size < line_overread ? 0 : (size - line_overread) / length;
    if (blocks > max_blocks) blocks = max_blocks;
    for (std::size_t block = 0; block < blocks; ++block) {
        __m128i same = block_same(layout, in, chunks, last_chunk);
        __m128i classes = _mm_set1_epi8(-1); // the least, byte by byte
#pragma GCC unroll 4
        for (int lane = 0; lane < lanes; lane += 2) {
            __m128i first =
                one_pair ? lane_words<loads>(first_pair[0], in, &classes)
                         : lane_words<loads>(lane_gather_of<loads>(layout, lane), in, &classes);
            __m128i second =
                one_pair ? lane_words<loads>(first_pair[1], in, &classes)
                         : lane_words<loads>(lane_gather_of<loads>(layout, lane + 1), in, &classes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * static_cast<std::size_t>(lane)),
                             _mm_packus_epi16(first, second));
        }
        // Zero wherever the shape or a digit failed.
        __m128i passed = _mm_min_epu8(same, classes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(passed, _mm_setzero_si128())) != 0) return block;
        in += length;
        out += bytes;
    }
    return blocks;
}

} // namespace

__attribute__((target("ssse3"))) std::size_t
decode_lines_ssse3(const line_layout* layout, const unsigned char* in, std::size_t size,
                   unsigned char* out, std::size_t max_lines) {
    if (layout->lanes <= 2)
        return layout->lane_loads == 3 ? decode_blocks<3, true>(layout, in, size, out, max_lines)
                                       : decode_blocks<2, true>(layout, in, size, out, max_lines);
    return layout->lane_loads == 3 ? decode_blocks<3, false>(layout, in, size, out, max_lines)
                                   : decode_blocks<2, false>(layout, in, size, out, max_lines);
}

#else

std::size_t decode_lines_ssse3(const line_layout*, const unsigned char*, std::size_t,
                               unsigned char*, std::size_t) {
    return 0;
}

#endif
