// A deterministic generator of large X bitmaps, for benchmarks and tests.
#pragma once

#include <cstdint>
#include <cstdio>

// How a writer lays out the values, by the shape of its lines.
struct xbm_layout {
    const char* name;
    bool x10;              // 16-bit values ("static short")
    const char* type;      // the array's type
    const char* indent;    // before the first value of a line
    const char* separator; // between two values on a line
    const char* line_end;  // after the last value of a line, its '\n' included
    const char* last;      // after the very last value
    bool upper;            // hex digits in upper case
    int per_line;          // values a line
};

// The layouts common writers produce, and files of short lines (see
// bench/README.md), and their number.
extern const xbm_layout xbm_layouts[];
extern const int xbm_layout_count;

// The layout called `name`, or null.
const xbm_layout* find_xbm_layout(const char* name);

// Writes an X bitmap of width x height pseudo-random pixels to `out` in
// `layout`, the same bytes for the same arguments; every layout gives the
// same image for the same size and seed.  Returns false on a write error.
bool generate_xbm(std::FILE* out, const xbm_layout* layout, long width, long height,
                  std::uint64_t seed);
