#include "generate.h"

#include <cstring>

// clang-format off
const xbm_layout xbm_layouts[] = {
    // The X Window System's own writer (XWriteBitmapFile, the bitmap editor).
    {"x11-xbitmap", false, "unsigned char", "   ", ", ", ",\n", "};\n", false, 12},
    // ImageMagick and GraphicsMagick.
    {"x11-magick", false, "char", "  ", ", ", ", \n", ", };\n", true, 12},
    // Pillow.
    {"x11-pillow", false, "char", "", ",", ",\n", "\n};\n", false, 15},
    // The X10 form as X10's tools wrote it.
    {"x10-bitmap", true, "short", "   ", ", ", ",\n", "};\n", false, 8},
    // The X10 form without blanks.
    {"x10-compact", true, "short", "", ",", ",\n", "};\n", false, 10},
    // Short lines, as hand-written files and some tools have them.
    {"x11-one", false, "char", "   ", ", ", ",\n", "};\n", false, 1},
    {"x11-two", false, "char", "   ", ", ", ",\n", "};\n", false, 2},
    {"x11-three", false, "char", "", ", ", ",\n", "};\n", false, 3},
    {"x10-one", true, "short", "   ", ", ", ",\n", "};\n", false, 1},
};
// clang-format on
const int xbm_layout_count = sizeof xbm_layouts / sizeof xbm_layouts[0];

const xbm_layout* find_xbm_layout(const char* name) {
    for (const xbm_layout& layout : xbm_layouts) {
        if (std::strcmp(layout.name, name) == 0) return &layout;
    }
    return nullptr;
}

namespace {

// xorshift64*: small, fast and the same everywhere.
std::uint64_t next_random(std::uint64_t* state) {
    *state ^= *state >> 12;
    *state ^= *state << 25;
    *state ^= *state >> 27;
    return *state * 0x2545f4914f6cdd1dULL;
}

} // namespace

bool generate_xbm(std::FILE* out, const xbm_layout* layout, long width, long height,
                  std::uint64_t seed) {
    std::uint64_t state = seed * 2 + 1; // never 0
    std::fprintf(out, "#define bench_width %ld\n#define bench_height %ld\n", width, height);
    std::fprintf(out, "static %s bench_bits[] = {\n", layout->type);
    // The pixels are the same in both forms: a row's bytes, taken two at a
    // time for X10 (the low byte first), with a 0 high byte where a row has
    // an odd number of bytes.
    long row_bytes = (width + 7) / 8;
    long per_row = layout->x10 ? (row_bytes + 1) / 2 : row_bytes;
    long count = per_row * height;
    for (long i = 0; i < count; ++i) {
        if (i % layout->per_line == 0) std::fputs(layout->indent, out);
        auto byte = [&state] { return static_cast<unsigned>(next_random(&state) >> 56); };
        if (layout->x10) {
            unsigned low = byte();
            unsigned high = (i % per_row == per_row - 1 && row_bytes % 2 == 1) ? 0 : byte();
            std::fprintf(out, layout->upper ? "0x%04X" : "0x%04x", high << 8 | low);
        } else {
            std::fprintf(out, layout->upper ? "0x%02X" : "0x%02x", byte());
        }
        if (i + 1 == count)
            std::fputs(layout->last, out);
        else
            std::fputs(i % layout->per_line == layout->per_line - 1 ? layout->line_end
                                                                    : layout->separator,
                       out);
    }
    if (count == 0) std::fputs("};\n", out);
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}
