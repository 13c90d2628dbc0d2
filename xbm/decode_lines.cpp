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

// Vector operations per line, in thousandths, for a block of `lines` lines
// of `bytes` output bytes each, with vectors of `lanes_per_vector` lanes.
int operations_per_line(int bytes, int lines, int lanes_per_vector) {
    int lanes = (bytes * lines + 7) / 8;
    return (lanes + lanes_per_vector - 1) / lanes_per_vector * 1000 / lines;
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
    for (int c = 0; c < layout->chunks; ++c) {
        std::uint64_t fixed = 0;
        for (int b = 0; b < 64 && 64 * c + b < length; ++b) {
            if (layout->digit[64 * c + b] == 0) fixed |= std::uint64_t{1} << b;
        }
        layout->chunk_fixed[c] = fixed;
    }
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

// Learns the shape of the line at `in`, as learn_line_layout says: with
// lanes of `lanes_per_vector` to a vector, or, `wide`, with AVX-512's
// chunks and windows and a block of as many lines as fit.
bool learn_layout(const unsigned char* in, std::size_t size, bool x10, bool wide,
                  int lanes_per_vector, line_layout* layout) {
    layout->length = 0;
    int values = 0;
    int length = 0;
    std::uint8_t digits_at[block_max];
    std::size_t limit = size < block_max ? size : block_max;
    if (!scan_line(in, limit, x10, &values, digits_at, &length)) return false;

    // As many lines to a block as keep the vectors fullest; AVX-512's
    // windows take any number of output bytes, so there as many as fit,
    // which share the block's fixed costs.
    const int bytes = x10 ? 2 * values : values;
    int lines = 1;
    for (int more = 2; more <= 4 && more * length <= block_max; ++more) {
        if (wide || operations_per_line(bytes, more, lanes_per_vector) <
                        operations_per_line(bytes, lines, lanes_per_vector))
            lines = more;
    }
    // A block shorter than a vector is too short to pay.
    if (lines * length < (wide ? 64 : 32)) return false;

    lay_out_block(in, x10, values, length, lines, digits_at, layout);
    if (wide ? !make_windows(layout, lines * length, 128, 32)
             : !make_lanes(layout, values * lines, digits_at, x10))
        return false;
    layout->length = lines * length;
    return true;
}

} // namespace

bool learn_line_layout(const unsigned char* in, std::size_t size, bool x10, int lanes_per_vector,
                       line_layout* layout) {
    return learn_layout(in, size, x10, false, lanes_per_vector, layout);
}

bool learn_line_layout_avx512(const unsigned char* in, std::size_t size, bool x10,
                              line_layout* layout) {
    return learn_layout(in, size, x10, true, 0, layout);
}

bool learn_line_layout_neon(const unsigned char* in, std::size_t size, bool x10,
                            line_layout* layout) {
    // AVX-512's block, with windows of half its span.
    if (!learn_layout(in, size, x10, true, 0, layout)) return false;
    if (!make_windows(layout, layout->length, 64, 16)) {
        layout->length = 0;
        return false;
    }
    make_checks(layout, layout->length);
    // 32-bit Arm's window indexes, and its last 16 bytes of the shape.
    for (int g = 0; g < layout->windows; ++g) {
        for (int i = 0; i < 32; ++i)
            layout->window_index_dealt[g][i] =
                static_cast<unsigned char>(dealt_place(layout->window_index[g][i]));
    }
    std::memset(layout->digit + layout->length, 0xff,
                sizeof layout->digit - static_cast<std::size_t>(layout->length));
    return true;
}
