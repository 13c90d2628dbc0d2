// Decoding whole lines of values with vector instructions.
//
// Writers lay their values out line after line in one shape: the same
// indent, the same values with their digits in the same columns, the same
// separators and the same line end, as in
//
//     "   0x3c, 0x42, 0x81, ... 0x00,\n"        (X11)
//     "   0x0000, 0x07fc, ... 0x0000,\n"        (X10)
//
// The shape is learned from one line of the text, read with the plain
// way's own rules; from then on each line that has exactly that shape (every
// byte that is not a digit equal to the learned line's, every digit a hex
// digit) is decoded as one unit: a check of its bytes against the learned
// ones, and its digits gathered and turned into bytes, all with vectors.
// Such a line gives exactly the values the plain way would read from it, and
// the plain way would consume exactly its bytes.  A line of any other shape
// stops the decoding, and is left to the other paths.
//
// A line, as the decoder takes it, runs from where a value starts (X11: its
// '0'; X10: its 'x') on one text line to the same point on the next, so that
// its indent and line end are part of it.  Lines are decoded in blocks of
// one to four, as many as keep the vectors full.
#pragma once

#include "ostrel.h"

#include <cstddef>
#include <cstdint>

// The longest block the vector path takes; longer lines go the word way.
constexpr int block_max = 248;

// The digits are gathered in 128-bit lanes of eight output bytes (the last
// one of a block may have fewer), lane i giving bytes 8i to 8i + 7.  A lane
// takes them from at most six 16-byte loads of the block (two or three in
// the common writers' lines, more in short ones), one byte shuffle each:
// the digits of its values in pairs, high digit first.
constexpr int lane_max = block_max / 8 * 2;
constexpr int lane_loads_max = 6;

// AVX-512's 64-byte chunks of a block, and its windows of digits (a shape
// that needs more is not taken).
constexpr int chunks_max = (block_max + 63) / 64;
constexpr int windows_max = 8;

struct line_layout {
    int length;     // bytes of one block; 0 while no shape is known
    int bytes;      // bytes of output one block gives
    int lanes;      // lanes of a block
    int lane_loads; // loads a lane takes, 2 to lane_loads_max
    // The learned block; 0xff where a hex digit stands (0 elsewhere), and
    // the opposite: 0xff where the block's byte is fixed.
    alignas(32) unsigned char text[block_max + 32];
    alignas(32) unsigned char digit[block_max + 32];
    alignas(32) unsigned char fixed[block_max + 32];
    // Per output byte, where its two digits stand, high digit first; past
    // the last one, up to a multiple of eight, a copy of the first.
    std::uint8_t pair_at[block_max + 8];
    // Per lane: where its loads start, and their shuffles (0x80 where a byte
    // gathers nothing from that load).  A byte that no value fills gathers
    // a digit of the block that is there anyway, so every gathered byte must
    // be a hex digit.  One spare lane at the end, gathering such a digit
    // only, lets 256-bit vectors take lanes two at a time.
    std::uint8_t lane_load[lane_max + 1][lane_loads_max];
    alignas(32) unsigned char lane_shuffle[lane_loads_max][lane_max + 1][16];
    // AVX-512: the shape is checked in 64-byte chunks, the last one cut at
    // the block's end.
    int chunks;
    std::uint64_t last_chunk; // a bit for each byte of the last chunk
    // The digits are gathered in windows of 128 bytes: window g starts at
    // window_at[g], holds window_upper[g]'s bytes of its upper 64 (those
    // within the block), and gives output bytes window_out[g] on, as many
    // as window_bytes[g] has bits.  Its index holds per output byte the
    // places of its two digits in the window, high digit first, and past
    // the last one the first's again.  NEON (learn_line_layout at NEON) has
    // the same windows but of 64 bytes, all within the block, and of 16
    // output bytes at most.
    int windows;
    int window_at[windows_max];
    int window_out[windows_max];
    std::uint64_t window_upper[windows_max];
    std::uint32_t window_bytes[windows_max];
    alignas(32) unsigned char window_index[windows_max][64];
    // NEON on 32-bit Arm: each window's index again, dealt_place of each
    // place.  (learn_line_layout at NEON also sets `digit` to 0xff past the
    // block's end, which 32-bit Arm's check of the shape reaches.)
    alignas(16) unsigned char window_index_dealt[windows_max][32];
    // NEON on 64-bit Arm (learn_line_layout at NEON): the bytes that are no
    // digits are checked a group of 64 at a time, at 64c, the last one
    // ending with the block.  Check v of group c gathers up to 16 of those
    // bytes of the group not in an earlier one: where they stand in it
    // (check[c][v][0], 0xff where none) and what they must be (check[c][v][1],
    // 0 where none).  Every group takes check_vectors of them.
    int check_vectors;
    alignas(16) unsigned char check[chunks_max][4][2][16];
};

// Where 32-bit Arm's table lookups (vtbl4_u8, of 32 bytes in four 8-byte
// registers) find byte p of 64 loaded dealt out, each 32 over four
// registers (vld4_u8): in register p % 4 of its half, at place p / 4.
constexpr int dealt_place(int p) {
    return (p & 32) | (p & 3) << 3 | (p & 31) >> 2;
}

// Learns the shape of the line that starts at `in` (at most `size` bytes),
// for X10 or X11 values, and makes a block of such lines for the vectors of
// `level`: AVX-512's chunks and windows, with as many lines as fit; or
// lanes, with as many lines as cost the fewest instructions a line.  True
// if it is one the vector path takes, and pays for.
bool learn_line_layout(const unsigned char* in, std::size_t size, bool x10, pm_simd level,
                       line_layout* layout);

// Decodes blocks of `layout`'s shape from `in` (`size` bytes), at most
// `max_lines` blocks, and returns how many.  Block i gives layout->bytes
// bytes at out + i * layout->bytes; up to `store_overrun` bytes after the
// last block's output may be written too, as scratch.  Each function is
// called only at a level the processor runs.
std::size_t decode_lines_sse2(const line_layout* layout, const unsigned char* in, std::size_t size,
                              unsigned char* out, std::size_t max_lines);
std::size_t decode_lines_ssse3(const line_layout* layout, const unsigned char* in, std::size_t size,
                               unsigned char* out, std::size_t max_lines);
std::size_t decode_lines_avx2(const line_layout* layout, const unsigned char* in, std::size_t size,
                              unsigned char* out, std::size_t max_lines);
std::size_t decode_lines_avx512(const line_layout* layout, const unsigned char* in,
                                std::size_t size, unsigned char* out, std::size_t max_lines);
std::size_t decode_lines_neon(const line_layout* layout, const unsigned char* in, std::size_t size,
                              unsigned char* out, std::size_t max_lines);

// Whether AVX2 holds a block's vectors in registers: a block of `length`
// bytes and `lanes` lanes of `loads` loads, two or three, in three 32-byte
// chunks and one or two pairs of lanes, or five chunks and two or three
// pairs: the shapes of the common writers' lines, one or two to a block.
inline bool avx2_holds_in_registers(int length, int lanes, int loads) {
    return loads <= 3 && ((length > 64 && length <= 96 && lanes <= 4) ||
                          (length > 128 && length <= 160 && lanes > 2 && lanes <= 6));
}

// Bytes a decoder reads past the end of a block: a 16-byte load may start
// at its last digits.
constexpr std::size_t line_overread = 16;

// How many blocks of `length` bytes a decoder may take in `size` bytes: at
// most `max_blocks`, each with line_overread bytes after it.
inline std::size_t blocks_within(std::size_t length, std::size_t size, std::size_t max_blocks) {
    if (size < length + line_overread) return 0;
    std::size_t fit = (size - line_overread) / length;
    return fit < max_blocks ? fit : max_blocks;
}

// Where a layout's first `count` windows start and where their bytes go,
// copied by the NEON decoders, as their stores might change the layout for
// all the compiler knows.
struct window_places {
    std::size_t at[windows_max];
    std::size_t out[windows_max];
};

inline void copy_window_places(const line_layout* layout, int count, window_places* places) {
    for (int g = 0; g < count; ++g) {
        places->at[g] = static_cast<std::size_t>(layout->window_at[g]);
        places->out[g] = static_cast<std::size_t>(layout->window_out[g]);
    }
}

// Bytes a decoder may write past the end of a block's output.
constexpr std::size_t store_overrun = 32;

