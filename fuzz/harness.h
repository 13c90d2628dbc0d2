// What the fuzz targets share: the input as a stream, and an exit hook that
// turns the end of a failed run into a return to the target.
#pragma once

#include "ostrel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct fuzz_run_ended {
    int status;
    std::string message; // copied: a composed message lives in the reporter's frame
};

[[noreturn]] inline void fuzz_end_run(int status, const char* message) {
    throw fuzz_run_ended{status, message};
}

// The input bytes as a read-only stream; the bytes must outlive it.  Also
// installs the exit hook.
inline std::FILE* fuzz_open(const std::uint8_t* data, std::size_t size) {
    static std::uint8_t empty = 0;
    if (size == 0) data = &empty; // fmemopen wants a buffer even for no bytes
    pm_set_exit_hook(fuzz_end_run);
    // The stream is opened for reading only, so its buffer is never written.
    return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}
