// Fuzz target: the X bitmap reader alone.  Every input is read twice, once
// decoding straight from the stream's buffer and once a character at a
// time; the two readings must agree on everything.
#include "harness.h"

#include <cstdlib>

namespace {

xbm_reading read_once(const std::uint8_t* data, std::size_t size, bool from_buffer) {
    std::FILE* stream = fuzz_open(data, size);
    if (stream == nullptr) std::abort();
    xbm_use_stream_buffer(from_buffer);
    xbm_reading result = read_whole_stream(stream);
    xbm_use_stream_buffer(true);
    std::fclose(stream);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every byte the driver may read is copied, so it must be there and
    // initialised.
    if (!(read_once(data, size, true) == read_once(data, size, false))) std::abort();
    return 0;
}
