// Packing row elements into PBM bytes with vector instructions: each
// function packs whole groups of eight elements (leftmost pixel in the most
// significant bit; only an element's lowest bit counts) as far as its
// vectors go, and returns how many groups it packed.  The caller packs the
// rest the plain way.  Each is called only at a level the processor runs.
#pragma once

#include <cstddef>

std::size_t pack_groups_sse2(const unsigned char* row, std::size_t groups, unsigned char* packed);
std::size_t pack_groups_ssse3(const unsigned char* row, std::size_t groups, unsigned char* packed);
std::size_t pack_groups_avx2(const unsigned char* row, std::size_t groups, unsigned char* packed);
std::size_t pack_groups_avx512(const unsigned char* row, std::size_t groups, unsigned char* packed);
std::size_t pack_groups_neon(const unsigned char* row, std::size_t groups, unsigned char* packed);
