// AVX-512's layouts of lines, checked on any processor: a model of its
// decoder in plain C++ takes blocks as the vector instructions would (the
// shape through the chunks' masks, the digits through the windows' indexes
// and masks, their values through the 128-entry table) and must give the
// bytes the plain reading gives, and turn away a block with any byte
// changed.  Where the processor runs AVX-512, the decoder itself must agree
// with the model, block for block.
#include "decode_lines.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Whether a 64-byte load through `mask` reads only its first `bytes` bytes.
bool mask_within(std::uint64_t mask, int bytes) {
    return bytes >= 64 || (bytes >= 0 && (mask >> bytes) == 0);
}

// One block at `in` as decode_lines_avx512 takes it: false when a check
// fails; otherwise its output bytes written to `out`.
bool model_block(const line_layout& layout, const unsigned char* in, unsigned char* out) {
    const int length = layout.length;
    // The shape: each byte of each 64-byte chunk, the last one loaded
    // through its mask (a byte masked off reads as 0), with 0x7f OR-ed in
    // where a digit stands, as the learned one with the same.
    for (int c = 0; c < layout.chunks; ++c) {
        for (int b = 0; b < 64; ++b) {
            int at = 64 * c + b;
            bool loaded = c + 1 < layout.chunks || ((layout.last_chunk >> b) & 1) != 0;
            unsigned char digit = layout.digit[at] & 0x7f;
            if (((loaded ? in[at] : 0) | digit) != (layout.text[at] | digit)) return false;
        }
    }
    // The masked loads read no byte past the block.
    EXPECT_TRUE(mask_within(layout.last_chunk, length - 64 * (layout.chunks - 1)));
    for (int g = 0; g < layout.windows; ++g) {
        const unsigned char* window = in + layout.window_at[g];
        EXPECT_TRUE(mask_within(layout.window_upper[g], length - layout.window_at[g] - 64));
        int values[64];
        for (int i = 0; i < 64; ++i) {
            int place = layout.window_index[g][i] & 0x7f;
            bool inside = place < 64 || ((layout.window_upper[g] >> (place - 64)) & 1) != 0;
            int code = inside ? window[place] : 0;
            int value = hex_digit_value(code & 0x7f);
            if (value == not_hex) return false;
            values[i] = value;
        }
        for (int i = 0; i < 32; ++i) {
            if (((layout.window_bytes[g] >> i) & 1) != 0)
                out[layout.window_out[g] + i] =
                    static_cast<unsigned char>(values[2 * i] * 16 + values[2 * i + 1]);
        }
    }
    return true;
}

// Lines of one shape: `lines` lines of `per_line` values, each line
// `indent`, the values with `separator` between them and `line_end` after
// the last; X10 values "0x" and four digits.  The values written go to
// *data, in the reader's order (X10: low byte first).
std::string lines_of(bool x10, const char* indent, const char* separator, const char* line_end,
                     int per_line, int lines, std::vector<unsigned char>* data) {
    std::mt19937 random(20261218);
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += indent;
        for (int i = 0; i < per_line; ++i) {
            unsigned value = static_cast<unsigned>(random()) & (x10 ? 0xffffu : 0xffu);
            char digits[16];
            std::snprintf(digits, sizeof digits, x10 ? "0x%04x" : "0x%02X", value);
            text += digits;
            text += i + 1 < per_line ? separator : line_end;
            data->push_back(static_cast<unsigned char>(value & 0xff));
            if (x10) data->push_back(static_cast<unsigned char>(value >> 8));
        }
    }
    return text;
}

struct shape {
    bool x10;
    const char* indent;
    const char* separator;
    const char* line_end;
    int per_line;
};

const shape shapes[] = {
    {false, "   ", ", ", ",\n", 12}, // the X Window System's writer
    {false, "  ", ", ", ", \n", 12}, // ImageMagick's
    {false, "", ",", ",\n", 15},     // Pillow's
    {true, "   ", ", ", ",\n", 8},   // X10's tools
    {true, "", ",", ",\n", 10},      // X10 without blanks
    {false, "   ", ", ", ",\n", 1},  // short lines
    {false, "   ", ", ", ",\n", 2},
    {false, "", ", ", ",\n", 3},
    {true, "   ", ", ", ",\n", 1},
    {false, "", ",", ",\r\n", 40},   // long lines, many windows
    {true, "\t", ", ", ",\n", 25},
};

TEST(wide_layout, blocks_decode_as_the_plain_reading_and_turn_away_any_change) {
    for (const shape& s : shapes) {
        std::vector<unsigned char> data;
        std::string text = lines_of(s.x10, s.indent, s.separator, s.line_end, s.per_line, 200, &data);
        // A line starts where its first value does: X11 at its '0', X10 at
        // its 'x'.
        std::size_t first = std::string(s.indent).size() + (s.x10 ? 1 : 0);
        const auto* in = reinterpret_cast<const unsigned char*>(text.data()) + first;
        line_layout layout{};
        ASSERT_TRUE(learn_line_layout(in, text.size() - first, s.x10, pm_simd::avx512, &layout))
            << s.per_line << " values a line";
        ASSERT_GE(layout.length, 64);
        const auto length = static_cast<std::size_t>(layout.length);
        const auto bytes_a_block = static_cast<std::size_t>(layout.bytes);
        std::size_t blocks = (text.size() - first - line_overread) / length;
        ASSERT_GE(blocks, 2u);
        std::vector<unsigned char> out(blocks * bytes_a_block + store_overrun);
        for (std::size_t b = 0; b < blocks; ++b) {
            unsigned char* bytes = out.data() + b * bytes_a_block;
            ASSERT_TRUE(model_block(layout, in + b * length, bytes)) << s.per_line << " block " << b;
        }
        out.resize(blocks * bytes_a_block);
        data.resize(out.size());
        EXPECT_EQ(out, data) << s.per_line << " values a line";
        // Any byte of a block changed to one that is no digit, or to a
        // digit where a digit is not, is turned away.
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text.substr(first, length);
            changed[at] = layout.digit[at] != 0 ? 'g' : '7';
            unsigned char scratch[block_max + store_overrun];
            EXPECT_FALSE(model_block(layout, reinterpret_cast<const unsigned char*>(changed.data()),
                                     scratch))
                << s.per_line << " values a line, byte " << at;
        }
        // Where the processor runs AVX-512, its decoder agrees.
        if (pm_simd_runs(pm_simd::avx512)) {
            std::vector<unsigned char> vector_out(out.size() + store_overrun);
            EXPECT_EQ(decode_lines_avx512(&layout, in, text.size() - first, vector_out.data(), blocks),
                      blocks);
            vector_out.resize(out.size());
            EXPECT_EQ(vector_out, out) << s.per_line << " values a line";
        }
    }
}

} // namespace
