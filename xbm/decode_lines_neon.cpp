// Blocks of lines with NEON (64-bit Arm): AVX-512's blocks, as many lines as
// fit in 248 bytes, with windows of 64 bytes.  The shape is checked 64 bytes
// at a time, the last 64 ending with the block: each byte equal to the
// learned block's, or a digit position.  The digits are gathered a window at
// a time: its 64 bytes loaded into four registers, and two table lookups
// across them (vqtbl4q_u8), one for the high digits of its up to 16 output
// bytes and one for the low digits.  Their values come from one more lookup
// each, across a 64-byte table, by the digit less '0': '0'-'9', 'A'-'F' and
// 'a'-'f' give their value plus 16, every other entry is 0, and so does the
// lookup of any byte 64 or more above '0' (anything below '0' wraps around
// to there).  The high values shifted in above the low ones give the
// window's bytes, stored 16 at a time: those past the window's own are the
// next window's, or scratch past the block's output.  Every check lowers
// the bytes of one vector or leaves them, and a block is counted only when
// the least of them is still 16 or more.
#include "decode_lines.h"

#include "hex.h"
#include "ostrel.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

namespace {

alignas(16) constexpr neon_digit_table digit_values = make_neon_digit_table();

// `least` lowered to 0 in each byte of a group (`checks` its checks,
// `group` its first byte) that is no digit and not as the learned block
// has it.
template <int vectors>
inline uint8x16_t check_group(const unsigned char (*checks)[2][16], const unsigned char* group,
                              int count, uint8x16_t least) {
    const int n = vectors != 0 ? vectors : count;
    uint8x16x4_t text = vld1q_u8_x4(group);
    int v = 0;
    for (; v + 2 <= n; v += 2) {
        uint8x16x4_t two = vld1q_u8_x4(checks[v][0]); // places and bytes, twice
        least = vminq_u8(least, vceqq_u8(vqtbl4q_u8(text, two.val[0]), two.val[1]));
        least = vminq_u8(least, vceqq_u8(vqtbl4q_u8(text, two.val[2]), two.val[3]));
    }
    if (v < n) {
        uint8x16x2_t one = vld1q_u8_x2(checks[v][0]);
        least = vminq_u8(least, vceqq_u8(vqtbl4q_u8(text, one.val[0]), one.val[1]));
    }
    return least;
}

// The output bytes of a window (`index` its index, `window` its first
// byte) stored at `out`, and `least` lowered to each of its digits'
// looked-up values.
inline uint8x16_t decode_window(const unsigned char* index, const unsigned char* window,
                                unsigned char* out, const uint8x16x4_t& table, uint8x16_t least) {
    const uint8x16_t zero_char = vdupq_n_u8('0');
    uint8x16x4_t text = vld1q_u8_x4(window);
    uint8x16x2_t at = vld2q_u8(index); // the high digits, and the low ones
    uint8x16_t high = vqtbl4q_u8(table, vsubq_u8(vqtbl4q_u8(text, at.val[0]), zero_char));
    uint8x16_t low = vqtbl4q_u8(table, vsubq_u8(vqtbl4q_u8(text, at.val[1]), zero_char));
    least = vminq_u8(least, vminq_u8(high, low));
    // The insert keeps the low value's four bits and drops both +16s.
    vst1q_u8(out, vsliq_n_u8(low, high, 4));
    return least;
}

// Blocks of `groups` groups, `vectors` checks a group and `windows`
// windows (0: as many as the layout has).
template <int groups, int vectors, int windows>
std::size_t decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
                          unsigned char* out, std::size_t max_blocks) {
    const uint8x16x4_t table = vld1q_u8_x4(digit_values.value);
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int group_count = groups != 0 ? groups : layout->chunks;
    const int window_count = windows != 0 ? windows : layout->windows;
    // Where the groups start, and the windows.
    std::size_t group_at[chunks_max];
    for (int c = 0; c < group_count; ++c)
        group_at[c] = c + 1 < group_count ? 64 * static_cast<std::size_t>(c) : length - 64;
    window_places places;
    copy_window_places(layout, window_count, &places);
    const std::size_t most = blocks_within(length, size, max_blocks);
    std::size_t blocks = 0;
    for (; blocks < most; ++blocks) {
        uint8x16_t least = vdupq_n_u8(0xff);
        for (int c = 0; c < group_count; ++c) {
            least = check_group<vectors>(layout->check[c], in + group_at[c], layout->check_vectors,
                                         least);
        }
        for (int g = 0; g < window_count; ++g) {
            least = decode_window(layout->window_index[g], in + places.at[g], out + places.out[g],
                                  table, least);
        }
        if (vminvq_u8(least) < 16) break;
        in += length;
        out += bytes;
    }
    return blocks;
}

} // namespace

std::size_t decode_lines_neon(const line_layout* layout, const unsigned char* in, std::size_t size,
                              unsigned char* out, std::size_t max_lines) {
    // Every common writer's lines come in blocks of four groups, of two or
    // three checks, and three or four windows.
    if (layout->chunks == 4 && layout->check_vectors == 2) {
        if (layout->windows == 4) return decode_blocks<4, 2, 4>(layout, in, size, out, max_lines);
        if (layout->windows == 3) return decode_blocks<4, 2, 3>(layout, in, size, out, max_lines);
    }
    if (layout->chunks == 4 && layout->check_vectors == 3) {
        if (layout->windows == 4) return decode_blocks<4, 3, 4>(layout, in, size, out, max_lines);
        if (layout->windows == 3) return decode_blocks<4, 3, 3>(layout, in, size, out, max_lines);
    }
    return decode_blocks<0, 0, 0>(layout, in, size, out, max_lines);
}

#elif !PM_NEON32

// No NEON (32-bit Arm's is in decode_lines_neon32.cpp).
std::size_t decode_lines_neon(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
