// Packing with NEON on 32-bit Arm (the armhf program), 128 elements
// (sixteen packed bytes) a pass, as pack_neon.h says; compiled for NEON
// function by function and called only where the kernel reports it, as the
// line decoder (xbm/decode_lines_neon32.cpp).
#include "ostrel.h"
#include "pack.h"

#if PM_NEON32

#include "pack_neon.h"

__attribute__((target("fpu=neon"))) std::size_t
pack_groups_neon(const unsigned char* row, std::size_t groups, unsigned char* packed) {
    const unsigned char* const start = packed;
    for (const unsigned char* end = packed + groups / 16 * 16; packed != end; packed += 16) {
        vst1q_u8(packed, pack_sixteen(row));
        row += 128;
    }
    packed += pack_last_groups(row, groups % 16, packed);
    return static_cast<std::size_t>(packed - start);
}

#endif
