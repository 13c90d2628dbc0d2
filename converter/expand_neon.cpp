// Expansion with NEON (64-bit Arm), eight packed bytes to sixty-four
// elements: a table lookup spreads two of the bytes over the sixteen
// elements they give, a test against each element's bit (1 << its place in
// the group) gives 0xff for black, and a shift down by 7 the 1 the row
// wants.
#include "expand.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

namespace {

void expand_eight(const unsigned char* packed, unsigned char* row) {
    const uint8x16_t spread = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    const uint8x16_t two = vdupq_n_u8(2);
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t bytes = vcombine_u8(vld1_u8(packed), vdup_n_u8(0));
    uint8x16_t at = spread;
    uint8x16x4_t elements;
    for (int i = 0; i < 4; ++i) {
        elements.val[i] = vshrq_n_u8(vtstq_u8(vqtbl1q_u8(bytes, at), bit), 7);
        at = vaddq_u8(at, two);
    }
    vst1q_u8_x4(row, elements);
}

} // namespace

std::size_t expand_bytes_neon(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) expand_eight(packed + i, row + 8 * i);
    return i;
}

#else

std::size_t expand_bytes_neon(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
