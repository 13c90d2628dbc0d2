// What the fuzz targets share: the input as a stream.  The exit hook that
// turns the end of a failed run into a return to the target comes from the
// tests' reading.h.
#pragma once

#include "reading.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The input bytes as a read-only stream; the bytes must outlive it.
inline std::FILE* fuzz_open(const std::uint8_t* data, std::size_t size) {
    static std::uint8_t empty = 0;
    if (size == 0) data = &empty; // fmemopen wants a buffer even for no bytes
    // The stream is opened for reading only, so its buffer is never written.
    return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}
