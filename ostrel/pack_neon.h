// Packing with NEON, the part both Arm programs share (pack_neon.cpp,
// pack_neon32.cpp).  A load that deals 64 elements out over four vectors
// gives element 4m + k at place m of vector k; three shift-and-inserts then
// put the lowest bits of the four elements of each place into the low four
// bits of one byte, the first element highest (the bits above them are
// left over).  Two such bytes side by side make a 16-bit word whose low
// nibbles a shift-and-insert by 12 puts together in its high byte, first
// nibble highest: the packed byte.  Exact for any element values, since
// only the lowest bit of each counts.  Included only where NEON is
// compiled; 32-bit Arm compiles each function for it on its own.
#pragma once

#include "ostrel.h"

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if PM_NEON32
#define PACK_NEON __attribute__((target("fpu=neon")))
#else
#define PACK_NEON
#endif

// Per 16-bit word, the packed byte of its 16 elements (of 64 at `row`) in
// its high byte.
PACK_NEON inline uint8x16_t pack_sixty_four(const unsigned char* row) {
    uint8x16x4_t e = vld4q_u8(row);
    uint8x16_t nibbles =
        vsliq_n_u8(vsliq_n_u8(vsliq_n_u8(e.val[3], e.val[2], 1), e.val[1], 2), e.val[0], 3);
    uint16x8_t words = vreinterpretq_u16_u8(nibbles);
    return vreinterpretq_u8_u16(vsliq_n_u16(words, words, 12));
}

// The sixteen packed bytes of 128 elements.
PACK_NEON inline uint8x16_t pack_sixteen(const unsigned char* row) {
    return vuzpq_u8(pack_sixty_four(row), pack_sixty_four(row + 64)).val[1];
}

// Packs what is left of `groups` (fewer than 16) that eight and then four
// at a time take, and returns how many.
PACK_NEON inline std::size_t pack_last_groups(const unsigned char* row, std::size_t groups,
                                              unsigned char* packed) {
    std::size_t done = 0;
    if (groups >= 8) {
        uint8x16_t eight = pack_sixty_four(row);
        vst1_u8(packed, vget_low_u8(vuzpq_u8(eight, eight).val[1]));
        done = 8;
    }
    if (groups - done >= 4) {
        // As pack_sixty_four does, with 32 elements in 64-bit registers.
        uint8x8x4_t e = vld4_u8(row + 8 * done);
        uint16x4_t words = vreinterpret_u16_u8(
            vsli_n_u8(vsli_n_u8(vsli_n_u8(e.val[3], e.val[2], 1), e.val[1], 2), e.val[0], 3));
        uint8x8_t bytes = vreinterpret_u8_u16(vsli_n_u16(words, words, 12));
        std::uint32_t four = vget_lane_u32(vreinterpret_u32_u8(vuzp_u8(bytes, bytes).val[1]), 0);
        std::memcpy(packed + done, &four, sizeof four);
        done += 4;
    }
    return done;
}
