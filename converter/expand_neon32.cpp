// Expansion with NEON on 32-bit Arm (the armhf program), sixteen packed
// bytes at a time: split into their nibbles, low one first, each nibble's
// four elements are its four bits, shifted down, and a store that
// interleaves four vectors puts each nibble's four side by side.  Compiled
// for NEON function by function and called only where the kernel reports
// it, as the line decoder (xbm/decode_lines_neon32.cpp).
#include "expand.h"

#if PM_NEON32

#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace {

// The 64 elements of sixteen nibbles, stored at *row, which moves past them.
__attribute__((target("fpu=neon"))) inline void expand_nibbles(uint8x16_t nibbles,
                                                               unsigned char** row) {
    const uint8x16_t one = vdupq_n_u8(1);
    uint8x16x4_t elements = {{vandq_u8(nibbles, one), vandq_u8(vshrq_n_u8(nibbles, 1), one),
                              vandq_u8(vshrq_n_u8(nibbles, 2), one), vshrq_n_u8(nibbles, 3)}};
    vst4q_u8(*row, elements);
    *row += 64;
}

} // namespace

__attribute__((target("fpu=neon"))) std::size_t
expand_bytes_neon(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    const uint8x16_t low_nibble = vdupq_n_u8(0x0f);
    const unsigned char* const start = packed;
    for (const unsigned char* end = packed + bytes / 16 * 16; packed != end; packed += 16) {
        uint8x16_t sixteen = vld1q_u8(packed);
        uint8x16x2_t nibbles = vzipq_u8(vandq_u8(sixteen, low_nibble), vshrq_n_u8(sixteen, 4));
        expand_nibbles(nibbles.val[0], &row);
        expand_nibbles(nibbles.val[1], &row);
    }
    if (bytes % 16 >= 8) {
        uint8x8_t eight = vld1_u8(packed);
        uint8x8x2_t nibbles = vzip_u8(vand_u8(eight, vget_low_u8(low_nibble)), vshr_n_u8(eight, 4));
        expand_nibbles(vcombine_u8(nibbles.val[0], nibbles.val[1]), &row);
        packed += 8;
    }
    if (bytes % 8 >= 4) {
        // Four bytes' eight nibbles, in 64-bit registers.
        std::uint32_t four = 0;
        std::memcpy(&four, packed, sizeof four);
        uint8x8_t bytes4 = vreinterpret_u8_u32(vdup_n_u32(four));
        uint8x8_t nibbles =
            vzip_u8(vand_u8(bytes4, vget_low_u8(low_nibble)), vshr_n_u8(bytes4, 4)).val[0];
        const uint8x8_t one = vdup_n_u8(1);
        uint8x8x4_t elements = {{vand_u8(nibbles, one), vand_u8(vshr_n_u8(nibbles, 1), one),
                                 vand_u8(vshr_n_u8(nibbles, 2), one), vshr_n_u8(nibbles, 3)}};
        vst4_u8(row, elements);
        packed += 4;
    }
    return static_cast<std::size_t>(packed - start);
}

#endif
