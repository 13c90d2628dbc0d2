// Expansion with NEON (64-bit Arm), sixteen packed bytes at a time: split
// into their nibbles, low one first, each nibble's four elements come from
// four table lookups (entry n of table k: bit k of n), and a store that
// interleaves four vectors puts each nibble's four side by side.
#include "expand.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace {

// Entry n of table k: bit k of n.
alignas(16) constexpr unsigned char nibble_bits[4][16] = {
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
};

// The 64 elements of sixteen nibbles, stored at *row, which moves past them.
inline void expand_nibbles(uint8x16_t nibbles, const uint8x16x4_t& bits, unsigned char** row) {
    uint8x16x4_t elements;
    for (int k = 0; k < 4; ++k) elements.val[k] = vqtbl1q_u8(bits.val[k], nibbles);
    vst4q_u8(*row, elements);
    *row += 64;
}

// The 128 elements of sixteen packed bytes, stored as expand_nibbles does.
inline void expand_sixteen(uint8x16_t packed, const uint8x16x4_t& bits, unsigned char** row) {
    uint8x16_t low = vandq_u8(packed, vdupq_n_u8(0x0f));
    uint8x16_t high = vshrq_n_u8(packed, 4);
    expand_nibbles(vzip1q_u8(low, high), bits, row);
    expand_nibbles(vzip2q_u8(low, high), bits, row);
}

} // namespace

std::size_t expand_bytes_neon(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    const uint8x16x4_t bits = vld1q_u8_x4(nibble_bits[0]);
    const unsigned char* const start = packed;
    for (const unsigned char* end = packed + bytes / 32 * 32; packed != end; packed += 32) {
        uint8x16x2_t two = vld1q_u8_x2(packed);
        expand_sixteen(two.val[0], bits, &row);
        expand_sixteen(two.val[1], bits, &row);
    }
    if (bytes % 32 >= 16) {
        expand_sixteen(vld1q_u8(packed), bits, &row);
        packed += 16;
    }
    if (bytes % 16 >= 8) {
        uint8x16_t eight = vcombine_u8(vld1_u8(packed), vdup_n_u8(0));
        expand_nibbles(vzip1q_u8(vandq_u8(eight, vdupq_n_u8(0x0f)), vshrq_n_u8(eight, 4)), bits,
                       &row);
        packed += 8;
    }
    if (bytes % 8 >= 4) {
        // Four bytes' eight nibbles, in 64-bit registers.
        std::uint32_t four = 0;
        std::memcpy(&four, packed, sizeof four);
        uint8x8_t bytes4 = vreinterpret_u8_u32(vdup_n_u32(four));
        uint8x8_t nibbles = vzip1_u8(vand_u8(bytes4, vdup_n_u8(0x0f)), vshr_n_u8(bytes4, 4));
        uint8x8x4_t elements;
        for (int k = 0; k < 4; ++k) elements.val[k] = vqtbl1_u8(bits.val[k], nibbles);
        vst4_u8(row, elements);
        packed += 4;
    }
    return static_cast<std::size_t>(packed - start);
}

#elif !PM_NEON32

// No NEON (32-bit Arm's is in expand_neon32.cpp).
std::size_t expand_bytes_neon(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
