// Expanding packed bytes into row elements with vector instructions: each
// byte gives eight elements of 0 or 1, its least significant bit first.
// The function expands whole bytes as far as its vectors go and returns how
// many; the caller expands the rest the plain way.  Called only at a level
// the processor runs.
#pragma once

#include "ostrel.h"

#include <cstddef>

// The function of `level`; 0 (nothing expanded) at a level without one.
std::size_t expand_bytes_at(pm_simd level, const unsigned char* packed, std::size_t bytes,
                            unsigned char* row);

std::size_t expand_bytes_ssse3(const unsigned char* packed, std::size_t bytes, unsigned char* row);
std::size_t expand_bytes_avx2(const unsigned char* packed, std::size_t bytes, unsigned char* row);
std::size_t expand_bytes_avx512(const unsigned char* packed, std::size_t bytes, unsigned char* row);
std::size_t expand_bytes_neon(const unsigned char* packed, std::size_t bytes, unsigned char* row);
