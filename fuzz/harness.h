// What the fuzz targets share: the input as a stream.  The exit hook that
// turns the end of a failed run into a return to the target comes from the
// tests' reading.h.
#pragma once

#include "reading.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Every reading allocates the image its header claims.  Under
// AddressSanitizer that costs time in proportion to the claim, for the
// shadow memory marked at allocation and again at release: some half a
// second for the 1.6 GB that a header of 194 bytes can claim, once for each
// of fuzz_read's readings.  No input of a fuzzer's size (kilobytes) can
// fill more than a few kilobytes of image, so the targets refuse an image
// over this size at once, as "out of memory", whichever way it is read.
constexpr std::size_t fuzz_image_limit = std::size_t{16} << 20;

// The input bytes as a stream positioned at its start; the bytes must
// outlive it.  Null if no stream can be made.
inline std::FILE* fuzz_open(const std::uint8_t* data, std::size_t size) {
#if defined(_WIN32)
    // No memory streams: the bytes go through a temporary file.
    std::FILE* stream = scratch_file();
    if (stream == nullptr) return nullptr;
    if (std::fwrite(data, 1, size, stream) != size || std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
#else
    static std::uint8_t empty = 0;
    if (size == 0) data = &empty; // fmemopen wants a buffer even for no bytes
    // The stream is opened for reading only, so its buffer is never written.
    return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
#endif
}
