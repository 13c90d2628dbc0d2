#include "driver.h"

#include "expand.h"
#include "ostrel.h"

#include <cstddef>
#include <cstring>

std::size_t expand_bytes_at(pm_simd level, const unsigned char* packed, std::size_t bytes,
                            unsigned char* row) {
    // With SSE2 alone the table is as fast as vectors.
    switch (level) {
    case pm_simd::avx512:
        return expand_bytes_avx512(packed, bytes, row);
    case pm_simd::avx2:
        return expand_bytes_avx2(packed, bytes, row);
    case pm_simd::ssse3:
        return expand_bytes_ssse3(packed, bytes, row);
    case pm_simd::neon:
        return expand_bytes_neon(packed, bytes, row);
    case pm_simd::sse2:
    case pm_simd::none:
        break;
    }
    return 0;
}

namespace {

// The eight row elements of a packed byte, leftmost pixel (the least
// significant bit) first.
struct expansion_table_t {
    unsigned char pixels[256][8];
};

constexpr expansion_table_t make_expansion_table() {
    expansion_table_t table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            table.pixels[byte][bit] = static_cast<unsigned char>((byte >> bit) & 1);
    }
    return table;
}

constexpr expansion_table_t expansion = make_expansion_table();

// Expands one packed row into `width` elements of 0 or 1, a whole byte at a
// time: the least significant bit of each byte is its leftmost pixel, and
// the bits of the last byte beyond the width are ignored.
void expand_row(const unsigned char* packed, int width, unsigned char* row, pm_simd level) {
    std::size_t whole = static_cast<std::size_t>(width) / 8;
    // A row of a few bytes goes by the table alone: the call of a vector
    // path would cost more than it saves.
    std::size_t i = whole >= 4 ? expand_bytes_at(level, packed, whole, row) : 0;
    for (; i + 4 <= whole; i += 4) {
        std::memcpy(row + 8 * i, expansion.pixels[packed[i]], 8);
        std::memcpy(row + 8 * i + 8, expansion.pixels[packed[i + 1]], 8);
        std::memcpy(row + 8 * i + 16, expansion.pixels[packed[i + 2]], 8);
        std::memcpy(row + 8 * i + 24, expansion.pixels[packed[i + 3]], 8);
    }
    for (; i < whole; ++i) std::memcpy(row + 8 * i, expansion.pixels[packed[i]], 8);
    std::size_t rest = static_cast<std::size_t>(width) % 8;
    if (rest == 0) return;
    if (whole == 0) {
        std::memcpy(row, expansion.pixels[packed[0]], rest);
        return;
    }
    // The row's last eight elements, from the bits of the last two bytes
    // that hold them: those of the last whole byte are written again, with
    // the same values.
    unsigned bits = (packed[whole - 1] | unsigned{packed[whole]} << 8) >> rest;
    std::memcpy(row + 8 * whole + rest - 8, expansion.pixels[bits & 0xff], 8);
}

} // namespace

void write_packed_bitmap(std::FILE* out, int width, int height, const unsigned char* data) {
    // An image without pixels is its header alone, however wide or tall it
    // claims to be; it needs no row buffer.
    if (width <= 0 || height <= 0) {
        pbm_writepbminit(out, width, height, false);
        return;
    }
    // The row is allocated before the header is written, so that a failed
    // allocation leaves the output empty.
    auto* row = static_cast<unsigned char*>(pm_allocrow(width, 1));
    pbm_writepbminit(out, width, height, false);
    std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
    const unsigned char* packed = data;
    pm_simd level = pm_simd_level();
    for (int r = 0; r < height; ++r) {
        expand_row(packed, width, row, level);
        pbm_writepbmrow(out, row, width, false);
        packed += bytes_per_row;
    }
    pm_freerow(row);
}
