// Blocks of lines with NEON (64-bit Arm), two lanes at a time.  The shape is
// checked 16 bytes at a time (each byte equal to the learned block's, or a
// digit position).  Each lane's digits are gathered from its two or three
// 16-byte loads by table lookups that put each output byte's two digits
// side by side, high digit first (an index of 0x80 gathers nothing).  One
// lookup in a 64-byte table, by the digit less '0', then checks and
// converts every digit exactly: '0'-'9', 'A'-'F' and 'a'-'f' give their
// value plus 16, every other entry is 0, and so is the lookup of any byte
// 64 or more above '0' (anything below '0' wraps around to there); the
// least of the looked-up bytes tells whether all were digits.  The high
// digits of both lanes, shifted into place, are then inserted above the low
// ones, giving the two lanes' sixteen bytes in order.  A block is counted
// only when the shape and every digit pass.
#include "decode_lines.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

namespace {

// Per byte c - '0', for c from '0' to 'o': the hex digit's value + 16, or 0.
alignas(16) constexpr unsigned char digit_values[64] = {
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0, 0, 0, 0, 0, 0, // '0'-'?'
    0,  26, 27, 28, 29, 30, 31, 0,  0,  0,  0, 0, 0, 0, 0, 0, // '@'-'O'
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, // 'P'-'_'
    0,  26, 27, 28, 29, 30, 31, 0,  0,  0,  0, 0, 0, 0, 0, 0, // '`'-'o'
};

// 0xff in each byte of the chunk at `at` that is as the learned block has it.
uint8x16_t chunk_same(const line_layout* layout, const unsigned char* block, std::size_t at) {
    uint8x16_t equal = vceqq_u8(vld1q_u8(block + at), vld1q_u8(layout->text + at));
    return vorrq_u8(equal, vld1q_u8(layout->digit + at));
}

// The digits that load `load` of lane `lane` gathers.
uint8x16_t gather(const line_layout* layout, const unsigned char* block, int lane, int load) {
    return vqtbl1q_u8(vld1q_u8(block + layout->lane_load[lane][load]),
                      vld1q_u8(layout->lane_shuffle[load][lane]));
}

// All the digits of lane `lane`, high digit first in each pair.
template <int loads>
uint8x16_t lane_digits(const line_layout* layout, const unsigned char* block, int lane) {
    uint8x16_t digits = vorrq_u8(gather(layout, block, lane, 0), gather(layout, block, lane, 1));
    if (loads == 3) digits = vorrq_u8(digits, gather(layout, block, lane, 2));
    return digits;
}

// `loads`: loads a lane takes; `one_pair`: whether a block has at most two
// lanes (the common case, then without a loop over them).
template <int loads, bool one_pair>
std::size_t decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
                          unsigned char* out, std::size_t max_blocks) {
    const uint8x16x4_t table = vld1q_u8_x4(digit_values);
    const uint8x16_t zero_char = vdupq_n_u8('0');
    const uint8x16_t digit_least = vdupq_n_u8(16);
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int lanes = one_pair ? 2 : layout->lanes;
    const std::size_t last_chunk = length - 16;
    std::size_t blocks = 0;
    for (; blocks < max_blocks && size >= length + line_overread; ++blocks) {
        // Chunks at 0, 16, ..., and the last one ending with the block.
        uint8x16_t same = chunk_same(layout, in, last_chunk);
        for (std::size_t at = 0; at < last_chunk; at += 16)
            same = vandq_u8(same, chunk_same(layout, in, at));
        uint8x16_t least = vdupq_n_u8(0xff);
        for (int lane = 0; lane < lanes; lane += 2) {
            uint8x16_t first =
                vqtbl4q_u8(table, vsubq_u8(lane_digits<loads>(layout, in, lane), zero_char));
            uint8x16_t second =
                vqtbl4q_u8(table, vsubq_u8(lane_digits<loads>(layout, in, lane + 1), zero_char));
            least = vminq_u8(least, vminq_u8(first, second));
            // High digits at the even places, low ones at the odd; the
            // insert keeps the low digit's four bits and drops the +16.
            uint8x16_t high = vuzp1q_u8(first, second);
            uint8x16_t low = vuzp2q_u8(first, second);
            vst1q_u8(out + 8 * static_cast<std::size_t>(lane), vsliq_n_u8(low, high, 4));
        }
        uint8x16_t passed = vandq_u8(same, vcgeq_u8(least, digit_least));
        if (vminvq_u8(passed) != 0xff) break;
        in += length;
        size -= length;
        out += bytes;
    }
    return blocks;
}

} // namespace

std::size_t decode_lines_neon(const line_layout* layout, const unsigned char* in, std::size_t size,
                              unsigned char* out, std::size_t max_lines) {
    if (layout->lanes <= 2)
        return layout->lane_loads == 3 ? decode_blocks<3, true>(layout, in, size, out, max_lines)
                                       : decode_blocks<2, true>(layout, in, size, out, max_lines);
    return layout->lane_loads == 3 ? decode_blocks<3, false>(layout, in, size, out, max_lines)
                                   : decode_blocks<2, false>(layout, in, size, out, max_lines);
}

#else

std::size_t decode_lines_neon(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
