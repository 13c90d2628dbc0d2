// Packing with NEON on 32-bit Arm (the armhf program), 128 elements
// (sixteen packed bytes) at a time, as on 64-bit Arm (pack_neon.cpp): a
// load that deals 64 elements out over four vectors, three shift-and-
// inserts that join the lowest bits of each place's four elements into a
// nibble, and one more on 16-bit words that puts two nibbles together in
// a word's high byte.  Compiled for NEON function by function and called
// only where the kernel reports it, as the line decoder
// (xbm/decode_lines_neon32.cpp).
#include "ostrel.h"
#include "pack.h"

#if PM_NEON32

#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace {

// Per 16-bit word, the packed byte of its 16 elements (of 64 at `row`) in
// its high byte.
__attribute__((target("fpu=neon"))) inline uint8x16_t pack_sixty_four(const unsigned char* row) {
    uint8x16x4_t e = vld4q_u8(row);
    uint8x16_t nibbles =
        vsliq_n_u8(vsliq_n_u8(vsliq_n_u8(e.val[3], e.val[2], 1), e.val[1], 2), e.val[0], 3);
    uint16x8_t words = vreinterpretq_u16_u8(nibbles);
    return vreinterpretq_u8_u16(vsliq_n_u16(words, words, 12));
}

} // namespace

__attribute__((target("fpu=neon"))) std::size_t
pack_groups_neon(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    const unsigned char* const start = packed;
    for (const unsigned char* end = packed + groups / 16 * 16; packed != end; packed += 16) {
        uint8x16_t first = pack_sixty_four(row);
        uint8x16_t second = pack_sixty_four(row + 64);
        vst1q_u8(packed, vuzpq_u8(first, second).val[1]);
        row += 128;
    }
    if (groups % 16 >= 8) {
        uint8x16_t eight = pack_sixty_four(row);
        vst1_u8(packed, vget_low_u8(vuzpq_u8(eight, eight).val[1]));
        packed += 8;
        row += 64;
    }
    if (groups % 8 >= 4) {
        // The same with 32 elements, in 64-bit registers.
        uint8x8x4_t e = vld4_u8(row);
        uint16x4_t words = vreinterpret_u16_u8(
            vsli_n_u8(vsli_n_u8(vsli_n_u8(e.val[3], e.val[2], 1), e.val[1], 2), e.val[0], 3));
        uint8x8_t bytes = vreinterpret_u8_u16(vsli_n_u16(words, words, 12));
        std::uint32_t four = vget_lane_u32(vreinterpret_u32_u8(vuzp_u8(bytes, bytes).val[1]), 0);
        std::memcpy(packed, &four, sizeof four);
        packed += 4;
    }
    return static_cast<std::size_t>(packed - start);
}

#endif
