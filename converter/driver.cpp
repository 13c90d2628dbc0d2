#include "driver.h"

#include "ostrel.h"

#include <cstddef>

namespace {

// Expands one packed row into `width` elements of 0 or 1: the least
// significant bit of each byte is its leftmost pixel.
void expand_row(const unsigned char* packed, int width, unsigned char* row) {
    unsigned int mask = 1;
    int used = 0;
    for (int col = 0; col < width; ++col) {
        if (used == 8) {
            ++packed;
            mask = 1;
            used = 0;
        }
        row[col] = (*packed & mask) != 0 ? 1 : 0;
        ++used;
        mask <<= 1;
    }
}

} // namespace

void write_packed_bitmap(std::FILE* out, int width, int height, const unsigned char* data) {
    // The row is allocated before the header is written, so that a failed
    // allocation leaves the output empty.
    auto* row = static_cast<unsigned char*>(pm_allocrow(width, 1));
    pbm_writepbminit(out, width, height, false);
    // A row of no pixels writes nothing, so an image 0 pixels wide is the
    // header alone, however many rows it claims.
    if (width > 0) {
        std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
        const unsigned char* packed = data;
        for (int r = 0; r < height; ++r) {
            expand_row(packed, width, row);
            pbm_writepbmrow(out, row, width, false);
            packed += bytes_per_row;
        }
    }
    pm_freerow(row);
}
