// Fuzz target: the X bitmap reader alone.  Every input is read a character
// at a time, and then at every level of vector instructions the processor
// runs, straight from the stream's buffer and the portable way (read ahead
// into the reader's own memory); every reading must agree with the first
// on everything: message, size, bytes and how far the stream was read.
#include "harness.h"

#include <cstdlib>

namespace {

xbm_reading read_once(const std::uint8_t* data, std::size_t size, bool from_buffer, bool portable) {
    std::FILE* stream = fuzz_open(data, size);
    if (stream == nullptr) std::abort();
    xbm_use_stream_buffer(from_buffer);
    xbm_use_portable_reading(portable);
    xbm_reading result = read_whole_stream(stream);
    xbm_use_portable_reading(false);
    xbm_use_stream_buffer(true);
    std::fclose(stream);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pm_limit_allocimage(fuzz_image_limit);
    // Every byte the driver may read is copied, so it must be there and
    // initialised.
    xbm_reading plain = read_once(data, size, false, false);
    for (pm_simd level : simd_levels()) {
        pm_limit_simd(level);
        bool same = read_once(data, size, true, false) == plain &&
                    read_once(data, size, true, true) == plain;
        pm_limit_simd(pm_simd_best());
        if (!same) std::abort();
    }
    return 0;
}
