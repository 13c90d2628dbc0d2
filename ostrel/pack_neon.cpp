// Packing with NEON (64-bit Arm), 128 elements (sixteen packed bytes) at a
// time.  A load that deals 64 elements out over four vectors gives element
// 4m + k at place m of vector k; three shift-and-inserts then put the
// lowest bits of the four elements of each place into the low four bits of
// one byte, the first element highest (the bits above them are left over).
// Two such bytes side by side make a 16-bit word whose low nibbles a
// shift-and-insert by 12 puts together in its high byte, first nibble
// highest: the packed byte.  Exact for any element values, since only the
// lowest bit of each counts.
#include "ostrel.h"
#include "pack.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

namespace {

// Per 16-bit word, the packed byte of its 16 elements (of 64 at `row`) in
// its high byte.
inline uint8x16_t pack_sixty_four(const unsigned char* row) {
    uint8x16x4_t e = vld4q_u8(row);
    uint8x16_t nibbles =
        vsliq_n_u8(vsliq_n_u8(vsliq_n_u8(e.val[3], e.val[2], 1), e.val[1], 2), e.val[0], 3);
    uint16x8_t words = vreinterpretq_u16_u8(nibbles);
    return vreinterpretq_u8_u16(vsliq_n_u16(words, words, 12));
}

// The sixteen packed bytes of 128 elements.
inline uint8x16_t pack_sixteen(const unsigned char* row) {
    return vuzp2q_u8(pack_sixty_four(row), pack_sixty_four(row + 64));
}

} // namespace

std::size_t pack_groups_neon(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    const unsigned char* const start = packed;
    for (const unsigned char* end = packed + groups / 32 * 32; packed != end; packed += 32) {
        uint8x16x2_t two = {{pack_sixteen(row), pack_sixteen(row + 128)}};
        vst1q_u8_x2(packed, two);
        row += 256;
    }
    if (groups % 32 >= 16) {
        vst1q_u8(packed, pack_sixteen(row));
        packed += 16;
        row += 128;
    }
    if (groups % 16 >= 8) {
        uint8x16_t eight = pack_sixty_four(row);
        vst1_u8(packed, vget_low_u8(vuzp2q_u8(eight, eight)));
        packed += 8;
    }
    return static_cast<std::size_t>(packed - start);
}

#elif !PM_NEON32

// No NEON (32-bit Arm's is in pack_neon32.cpp).
std::size_t pack_groups_neon(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
