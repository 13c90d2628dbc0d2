// Learning the shape of a line (see decode_lines.h).  The line is read with
// the plain way's rules, restricted to values of one fixed form, so that the
// way any line of the same shape is read depends only on the bytes the
// shape fixes:
//
//   X11  "0x" or "0X", two hex digits, and a character that is neither a
//        hex digit nor an 'x' (it ends the value); between values, anything
//        but hex digits.  Two digits after "0x" never exceed 255.
//   X10  'x' and four hex digits; between values, anything but 'x'.
//
// Lines of the same shape follow each other, so a block of them is the
// learned line repeated.
#include "decode_lines.h"

#include "hex.h"
#include "ostrel.h"

#include <cstring>

namespace {

bool is_hex(unsigned char c) {
    return hex_value(c) != not_hex;
}

// An X11 value in the fixed form starts at p (five bytes readable).
bool x11_value_at(const unsigned char* p) {
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && is_hex(p[2]) && is_hex(p[3]) &&
           !is_hex(p[4]) && p[4] != 'x' && p[4] != 'X';
}

bool x10_value_at(const unsigned char* p) {
    return p[0] == 'x' && is_hex(p[1]) && is_hex(p[2]) && is_hex(p[3]) && is_hex(p[4]);
}

// Reads the values of one line from `in`: where the digits of each stand,
// and the line's length up to the next line's first value.  False if the
// line holds anything else, or does not end within `limit` bytes.
bool scan_line(const unsigned char* in, std::size_t limit, bool x10, int* values,
               std::uint8_t* digits_at, int* length) {
    std::size_t at = 0;
    bool line_ended = false;
    *values = 0;
    while (!line_ended) {
        if (at + 5 > limit || !(x10 ? x10_value_at(in + at) : x11_value_at(in + at))) return false;
        digits_at[(*values)++] = static_cast<std::uint8_t>(at + (x10 ? 1 : 2));
        at += 5;
        // X11: the character that ended the value, then the separators.
        if (!x10) line_ended = in[at - 1] == '\n';
        for (; at < limit && (x10 ? in[at] != 'x' : !is_hex(in[at])); ++at) {
            if (in[at] == '\n') line_ended = true;
        }
        if (at >= limit) return false;
    }
    *length = static_cast<int>(at);
    return true;
}

// Fills the lanes: lane i gathers output bytes 8i to 8i + 7, from as few
// 16-byte loads as hold their digits.  False if a lane needs more loads than
// a lane has.
bool make_lanes(line_layout* layout, int values, const std::uint8_t* digits_at, bool x10) {
    const int digits = x10 ? 4 : 2;
    const int value_bytes = x10 ? 2 : 1;
    const int lanes = (layout->bytes + 7) / 8;
    std::memset(layout->lane_shuffle, 0x80, sizeof layout->lane_shuffle);
    layout->lane_loads = 2;
    for (int lane = 0; lane < lanes; ++lane) {
        int load = -1;
        int start = 0;
        std::size_t filled = 0;
        for (int v = lane * 8 / value_bytes; v < values && filled < 8; ++v) {
            if (load < 0 || digits_at[v] + digits - start > 16) {
                if (++load == lane_loads_max) return false;
                start = digits_at[v];
                layout->lane_load[lane][load] = static_cast<std::uint8_t>(start);
            }
            unsigned char* shuffle = layout->lane_shuffle[load][lane];
            for (int b = v * value_bytes; b < (v + 1) * value_bytes; ++b, ++filled) {
                shuffle[2 * filled] = static_cast<unsigned char>(layout->pair_at[b] - start);
                shuffle[2 * filled + 1] =
                    static_cast<unsigned char>(layout->pair_at[b] + 1 - start);
            }
        }
        if (load + 1 > layout->lane_loads) layout->lane_loads = load + 1;
        // Unused loads start where the first does; bytes no value fills take
        // the first load's first digit.
        for (int unused = load + 1; unused < lane_loads_max; ++unused)
            layout->lane_load[lane][unused] = layout->lane_load[lane][0];
        for (std::size_t b = 2 * filled; b < 16; ++b)
            layout->lane_shuffle[0][lane][b] = layout->lane_shuffle[0][lane][0];
    }
    // The spare lane: the first lane's first digit, over and over.
    for (int load = 0; load < lane_loads_max; ++load)
        layout->lane_load[lanes][load] = layout->lane_load[0][0];
    std::memset(layout->lane_shuffle[0][lanes], layout->lane_shuffle[0][0][0], 16);
    layout->lanes = lanes;
    return true;
}

// Lays out a block of `lines` lines of the shape learned from `in`: its
// text, its digits, and where each output byte's pair stands.  `digits_at`
// holds the line's `values` values and gets the block's.
void lay_out_block(const unsigned char* in, bool x10, int values, int length, int lines,
                   std::uint8_t* digits_at, line_layout* layout) {
    std::memset(layout->text, 0, sizeof layout->text);
    std::memset(layout->digit, 0, sizeof layout->digit);
    const int digits = x10 ? 4 : 2;
    for (int line = 1; line < lines; ++line) {
        for (int v = 0; v < values; ++v)
            digits_at[line * values + v] = static_cast<std::uint8_t>(digits_at[v] + line * length);
    }
    const int line_bytes = x10 ? 2 * values : values;
    values *= lines;
    for (int line = 0; line < lines; ++line)
        std::memcpy(layout->text + static_cast<std::size_t>(line * length), in,
                    static_cast<std::size_t>(length));
    for (int v = 0; v < values; ++v)
        std::memset(layout->digit + digits_at[v], 0xff, static_cast<std::size_t>(digits));
    for (std::size_t b = 0; b < sizeof layout->fixed; ++b)
        layout->fixed[b] = static_cast<unsigned char>(~layout->digit[b]);

    // X11: one byte a value.  X10: the low byte (last two digits), then the
    // high byte.
    layout->bytes = line_bytes * lines;
    for (int v = 0; v < values; ++v) {
        auto at = static_cast<std::size_t>(v);
        if (x10) {
            layout->pair_at[2 * at] = static_cast<std::uint8_t>(digits_at[at] + 2);
            layout->pair_at[2 * at + 1] = digits_at[at];
        } else {
            layout->pair_at[at] = digits_at[at];
        }
    }
    // Up to a whole number of eights, with a pair that is there.
    for (int b = layout->bytes; b % 8 != 0; ++b) layout->pair_at[b] = layout->pair_at[0];
}

// The low `n` bits (n at most 64).
std::uint64_t low_bits(int n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// AVX-512's chunks and windows for a block of `length` bytes (64 at least).
// A window starts at its first digit, or 64 bytes before the block's end if
// that is sooner, so that its lower half always lies within the block; it
// takes output bytes while their digits lie within its `span` bytes (128
// for AVX-512, 64 for NEON), `most` at most (32, 16).  False if the block
// needs more windows than a layout has.
bool make_windows(line_layout* layout, int length, int span, int most) {
    layout->chunks = (length + 63) / 64;
    layout->last_chunk = low_bits(length - 64 * (layout->chunks - 1));
    layout->windows = 0;
    for (int out = 0; out < layout->bytes;) {
        if (layout->windows == windows_max) return false;
        const int g = layout->windows++;
        int first = layout->pair_at[out];
        int last = first + 1;
        int at = first < length - 64 ? first : length - 64;
        int n = 0;
        for (; n < most && out + n < layout->bytes; ++n) {
            int pair = layout->pair_at[out + n];
            int low = pair < first ? pair : first;
            int high = pair + 1 > last ? pair + 1 : last;
            int start = low < length - 64 ? low : length - 64;
            if (high - start >= span) break;
            first = low;
            last = high;
            at = start;
        }
        layout->window_at[g] = at;
        layout->window_out[g] = out;
        layout->window_upper[g] = low_bits(length - at - 64);
        layout->window_bytes[g] = static_cast<std::uint32_t>(low_bits(n));
        unsigned char* index = layout->window_index[g];
        for (int i = 0; i < 32; ++i) {
            int pair = layout->pair_at[out + (i < n ? i : 0)];
            std::size_t slot = 2 * static_cast<std::size_t>(i);
            index[slot] = static_cast<unsigned char>(pair - at);
            index[slot + 1] = static_cast<unsigned char>(pair + 1 - at);
        }
        out += n;
    }
    return true;
}

// NEON's checks of the bytes of a block of `length` bytes (64 at least)
// that are no digits (see line_layout).
void make_checks(line_layout* layout, int length) {
    std::memset(layout->check, 0, sizeof layout->check);
    layout->check_vectors = 0;
    const int groups = (length + 63) / 64;
    for (int c = 0; c < groups; ++c) {
        const int base = c + 1 < groups ? 64 * c : length - 64;
        int n = 0;
        for (int at = 64 * c; at < base + 64; ++at) {
            if (layout->digit[at] != 0) continue;
            layout->check[c][n / 16][0][n % 16] = static_cast<unsigned char>(at - base);
            layout->check[c][n / 16][1][n % 16] = layout->text[at];
            ++n;
        }
        if ((n + 15) / 16 > layout->check_vectors) layout->check_vectors = (n + 15) / 16;
        for (; n < 64; ++n) layout->check[c][n / 16][0][n % 16] = 0xff;
    }
}

// Forgets the layout's shape and reads the line at `in` (of at most a
// block's bytes) with scan_line.
bool scan_first_line(const unsigned char* in, std::size_t size, bool x10, int* values,
                     std::uint8_t* digits_at, int* length, line_layout* layout) {
    layout->length = 0;
    std::size_t limit = size < block_max ? size : block_max;
    return scan_line(in, limit, x10, values, digits_at, length);
}

// The word path's cost, in instructions, a value and a line: the vectors
// must beat it.
constexpr int words_per_value = 12;
constexpr int words_per_line = 30;

// Instructions a block costs at `level`, roughly, as its decoder is
// written: its checks of the shape a chunk at a time (of 16 bytes, or 32
// for AVX2), its lanes' gathers a load at a time and the rest of each lane
// (or, for SSE2, which inserts them, each lane's eight pairs of digits),
// and its own; 0 where the level's decoder cannot take such a block.
int block_cost(pm_simd level, int length, int lanes, int loads) {
    int chunks = (length + 15) / 16;
    int pairs = (lanes + 1) / 2;
    switch (level) {
    case pm_simd::avx2:
        chunks = (length + 31) / 32;
        // The common writers' lines, held in registers; any other block
        // reads its layout as it goes.
        if (avx2_holds_in_registers(length, lanes, loads))
            return 3 * chunks + pairs * (4 * loads + 11) + 14;
        return 5 * chunks + pairs * (8 * loads + 14) + 8;
    case pm_simd::ssse3:
        // Lanes two at a time; the common writers' lines, one a block, go
        // without the jump into the run of chunk checks.
        return 4 * chunks + 2 * pairs * (3 * loads + 15) +
               (lanes <= 2 && length > 64 && length <= 80 ? 10 : 16);
    case pm_simd::sse2:
        return 4 * chunks + lanes * 30 + 8;
    case pm_simd::avx512: // windows, not lanes
    case pm_simd::neon:
    case pm_simd::none:
        break;
    }
    return 0;
}

// Learns the shape of the line at `in` for the lanes of `level`: a block
// of as many lines as cost fewest instructions a line, if that is fewer
// than the word path's.
bool learn_lanes(const unsigned char* in, std::size_t size, bool x10, pm_simd level,
                 line_layout* layout) {
    int values = 0;
    int length = 0;
    std::uint8_t digits_at[block_max];
    if (!scan_first_line(in, size, x10, &values, digits_at, &length, layout)) return false;

    const int bytes = x10 ? 2 * values : values;
    const bool gathers = level != pm_simd::sse2; // SSE2 inserts pairs, any number
    int best_lines = 0;
    int best_cost = (words_per_value * values + words_per_line) * 1000;
    for (int lines = 1; lines * length <= block_max; ++lines) {
        // A block shorter than a vector is too short to take.
        if (lines * length < (level == pm_simd::avx2 ? 32 : 16)) continue;
        lay_out_block(in, x10, values, length, lines, digits_at, layout);
        if (gathers && !make_lanes(layout, values * lines, digits_at, x10)) continue;
        int lanes = (bytes * lines + 7) / 8;
        int cost = block_cost(level, lines * length, lanes, gathers ? layout->lane_loads : 1) *
                   1000 / lines;
        if (cost > 0 && cost < best_cost) {
            best_cost = cost;
            best_lines = lines;
        }
    }
    if (best_lines == 0) return false;
    lay_out_block(in, x10, values, length, best_lines, digits_at, layout);
    if (gathers) make_lanes(layout, values * best_lines, digits_at, x10);
    layout->length = best_lines * length;
    return true;
}

// Learns the shape of the line at `in` for windows of `span` bytes that
// give `most` output bytes each (AVX-512: 128 and 32; NEON: 64 and 16): a
// block of as many lines as fit, which share the block's fixed costs.
bool learn_windows(const unsigned char* in, std::size_t size, bool x10, int span, int most,
                   line_layout* layout) {
    int values = 0;
    int length = 0;
    std::uint8_t digits_at[block_max];
    if (!scan_first_line(in, size, x10, &values, digits_at, &length, layout)) return false;
    // Short lines too: the masks take any block, and 64 bytes and more pay.
    int lines = block_max / length;
    if (lines * length < 64) return false;
    lay_out_block(in, x10, values, length, lines, digits_at, layout);
    if (!make_windows(layout, lines * length, span, most)) return false;
    layout->length = lines * length;
    return true;
}

// The same for NEON, with its checks of the shape, and 32-bit Arm's window
// indexes and its last 16 bytes of the shape.
bool learn_neon_windows(const unsigned char* in, std::size_t size, bool x10,
                        line_layout* layout) {
    if (!learn_windows(in, size, x10, 64, 16, layout)) return false;
    make_checks(layout, layout->length);
    for (int g = 0; g < layout->windows; ++g) {
        for (int i = 0; i < 32; ++i)
            layout->window_index_dealt[g][i] =
                static_cast<unsigned char>(dealt_place(layout->window_index[g][i]));
    }
    std::memset(layout->digit + layout->length, 0xff,
                sizeof layout->digit - static_cast<std::size_t>(layout->length));
    return true;
}

} // namespace

bool learn_line_layout(const unsigned char* in, std::size_t size, bool x10, pm_simd level,
                       line_layout* layout) {
    switch (level) {
    case pm_simd::avx512:
        return learn_windows(in, size, x10, 128, 32, layout);
    case pm_simd::neon:
        return learn_neon_windows(in, size, x10, layout);
    case pm_simd::avx2:
    case pm_simd::ssse3:
    case pm_simd::sse2:
    case pm_simd::none:
        break;
    }
    return learn_lanes(in, size, x10, level, layout);
}
