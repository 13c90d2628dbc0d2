// A deterministic generator of large X bitmaps, for benchmarks.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes an X bitmap of width x height pseudo-random pixels to `out`, the
// same bytes for the same arguments.  X11 values are written "0x5a, " twelve
// to a line, X10 values "0x5a3c, " eight to a line, as X's own tools write
// them.  Returns false on a write error.
bool generate_xbm(std::FILE* out, bool x10, long width, long height, std::uint64_t seed);
