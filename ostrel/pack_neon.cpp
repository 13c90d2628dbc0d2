// Packing with NEON (64-bit Arm), sixty-four elements (eight packed bytes)
// at a time.  Each element keeps its lowest bit, shifted to its place in its
// group of eight (the leftmost to the top); three rounds of pairwise
// additions then sum each group into its packed byte, the groups staying in
// order.  Exact for any element values, since only the lowest bit of each
// counts.
#include "pack.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

namespace {

void pack_eight_groups(const unsigned char* row, unsigned char* packed) {
    const uint8x16_t one = vdupq_n_u8(1);
    const int8x16_t place = {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
    uint8x16x4_t v = vld1q_u8_x4(row);
    for (int i = 0; i < 4; ++i) v.val[i] = vshlq_u8(vandq_u8(v.val[i], one), place);
    uint8x16_t pairs = vpaddq_u8(vpaddq_u8(v.val[0], v.val[1]), vpaddq_u8(v.val[2], v.val[3]));
    vst1_u8(packed, vget_low_u8(vpaddq_u8(pairs, pairs)));
}

} // namespace

std::size_t pack_groups_neon(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    std::size_t i = 0;
    for (; i + 8 <= groups; i += 8) pack_eight_groups(row + 8 * i, packed + i);
    return i;
}

#else

std::size_t pack_groups_neon(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
