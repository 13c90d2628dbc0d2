// Learning the shape of a line (see decode_lines.h).  The line is read with
// the plain way's rules, restricted to values of one fixed form, so that the
// way any line of the same shape is read depends only on the bytes the
// shape fixes:
//
//   X11  "0x" or "0X", two hex digits, and a character that is neither a
//        hex digit nor an 'x' (it ends the value); between values, anything
//        but hex digits.  Two digits after "0x" never exceed 255.
//   X10  'x' and four hex digits; between values, anything but 'x'.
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

// Splits the output into lanes: each takes the digits within one 16-byte
// load, and if its output leaves room, those within a second one.
bool make_lanes(line_layout* layout, int values, const std::uint8_t* digits_at, bool x10) {
    const int digits = x10 ? 4 : 2;
    const int value_bytes = x10 ? 2 : 1;
    std::memset(layout->lane_shuffle, 0x80, sizeof layout->lane_shuffle);
    std::memset(layout->lane_filler, '0', sizeof layout->lane_filler);
    int lane = 0;
    int filled = 0; // output bytes in the lane being filled, 0 for a new lane
    int load = 0;   // which of its loads
    for (int v = 0; v < values;) {
        // The values whose digits lie within sixteen bytes, as many as fit.
        int start = digits_at[v];
        int end = v;
        while (end < values && digits_at[end] + digits - start <= 16 &&
               filled + (end + 1 - v) * value_bytes <= 8)
            ++end;
        if (end == v) { // the lane is full: start the next one
            ++lane;
            filled = 0;
            load = 0;
            continue;
        }
        if (lane == lane_max) return false;
        if (filled == 0) layout->lane_output[lane] = static_cast<std::uint8_t>(v * value_bytes);
        layout->lane_load[lane][load] = static_cast<std::uint8_t>(start);
        unsigned char* shuffle = layout->lane_shuffle[load][lane];
        for (int b = v * value_bytes; b < end * value_bytes; ++b, ++filled) {
            shuffle[2 * filled] = static_cast<unsigned char>(layout->pair_at[b] - start);
            shuffle[2 * filled + 1] = static_cast<unsigned char>(layout->pair_at[b] + 1 - start);
            layout->lane_filler[lane][2 * filled] = 0;
            layout->lane_filler[lane][2 * filled + 1] = 0;
        }
        if (load == 0) layout->lane_load[lane][1] = static_cast<std::uint8_t>(start);
        v = end;
        if (++load == 2 || filled == 8) {
            ++lane;
            filled = 0;
            load = 0;
        }
    }
    if (filled != 0) ++lane;
    // The spare lane: loads already in range, a store into the scratch.
    layout->lane_load[lane][0] = layout->lane_load[lane][1] = layout->lane_load[lane - 1][0];
    layout->lane_output[lane] = static_cast<std::uint8_t>(layout->bytes);
    layout->lanes = lane;
    return true;
}

} // namespace

bool learn_line_layout(const unsigned char* in, std::size_t size, bool x10, line_layout* layout) {
    layout->length = 0;
    int values = 0;
    int length = 0;
    std::uint8_t digits_at[line_max];
    std::size_t limit = size < line_max ? size : line_max;
    // A line shorter than a 256-bit vector is too short to pay.
    if (!scan_line(in, limit, x10, &values, digits_at, &length) || length < 32) return false;

    std::memset(layout->text, 0, sizeof layout->text);
    std::memset(layout->digit, 0, sizeof layout->digit);
    std::memcpy(layout->text, in, static_cast<std::size_t>(length));
    int digits = x10 ? 4 : 2;
    for (int v = 0; v < values; ++v)
        std::memset(layout->digit + digits_at[v], 0xff, static_cast<std::size_t>(digits));

    // X11: one byte a value.  X10: the low byte (last two digits), then the
    // high byte.
    layout->bytes = x10 ? 2 * values : values;
    for (int v = 0; v < values; ++v) {
        if (x10) {
            layout->pair_at[2 * v] = static_cast<std::uint8_t>(digits_at[v] + 2);
            layout->pair_at[2 * v + 1] = digits_at[v];
        } else {
            layout->pair_at[v] = digits_at[v];
        }
    }
    // Up to a whole number of eights, with a pair that is there.
    for (int b = layout->bytes; b % 8 != 0; ++b) layout->pair_at[b] = layout->pair_at[0];
    if (!make_lanes(layout, values, digits_at, x10)) return false;
    layout->length = length;
    return true;
}
