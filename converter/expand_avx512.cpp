// Expansion with AVX-512, eight packed bytes to sixty-four elements: the
// bytes, read as one 64-bit mask, select which elements of a vector of ones
// are kept (the others are zeroed); bit j of the mask is pixel j, since the
// least significant bit of each byte is its leftmost pixel.  The bytes left
// over are stored through a mask.
#include "expand.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// Expands `bytes` bytes (at most eight) from `packed` into `row`; elements
// beyond them are not written.
__attribute__((target("avx512f,avx512bw"))) void
expand_eight(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, packed, bytes); // x86 is little-endian
    const __mmask64 elements = bytes == 8 ? ~__mmask64{0} : (__mmask64{1} << (8 * bytes)) - 1;
    _mm512_mask_storeu_epi8(row, elements, _mm512_maskz_mov_epi8(pixels, _mm512_set1_epi8(1)));
}

} // namespace

__attribute__((target("avx512f,avx512bw"))) std::size_t
expand_bytes_avx512(const unsigned char* packed, std::size_t bytes, unsigned char* row) {
    std::size_t i = 0;
    // Two vectors a pass, which halves the loop's own instructions.
    for (; i + 16 <= bytes; i += 16) {
        expand_eight(packed + i, 8, row + 8 * i);
        expand_eight(packed + i + 8, 8, row + 8 * i + 64);
    }
    if (i + 8 <= bytes) {
        expand_eight(packed + i, 8, row + 8 * i);
        i += 8;
    }
    if (i < bytes) expand_eight(packed + i, bytes - i, row + 8 * i);
    return bytes;
}

#else

std::size_t expand_bytes_avx512(const unsigned char*, std::size_t, unsigned char*) {
    return 0;
}

#endif
