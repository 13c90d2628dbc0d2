// Packing with NEON on 64-bit Arm, 256 elements (32 packed bytes) a pass,
// as pack_neon.h says.
#include "ostrel.h"
#include "pack.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include "pack_neon.h"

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
    packed += pack_last_groups(row, groups % 16, packed);
    return static_cast<std::size_t>(packed - start);
}

#elif !PM_NEON32

// No NEON (32-bit Arm's is in pack_neon32.cpp).
std::size_t pack_groups_neon(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
