// Fuzz target: the X bitmap reader alone.  Every input is read twice, once
// decoding straight from the stream's buffer and once a character at a
// time; the two readings must agree on everything.
#include "harness.h"
#include "xbm.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct reading {
    std::string message; // empty when the image was read
    int width = 0;
    int height = 0;
    std::string bits;
    long consumed = 0;
};

reading read_once(const std::uint8_t* data, std::size_t size, bool from_buffer) {
    reading result;
    std::FILE* stream = fuzz_open(data, size);
    if (stream == nullptr) std::abort();
    xbm_use_stream_buffer(from_buffer);
    try {
        unsigned char* bits = nullptr;
        xbm_read(stream, &result.width, &result.height, &bits);
        // Every byte the driver may read must be there and initialised.
        std::size_t bytes = (static_cast<std::size_t>(result.width) + 7) / 8 *
                            static_cast<std::size_t>(result.height);
        result.bits.assign(reinterpret_cast<const char*>(bits), bytes);
        result.consumed = std::ftell(stream);
        std::free(bits);
    } catch (const fuzz_run_ended& end) {
        result.message = end.message;
    }
    xbm_use_stream_buffer(true);
    std::fclose(stream);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reading fast = read_once(data, size, true);
    reading plain = read_once(data, size, false);
    if (fast.message != plain.message || fast.width != plain.width || fast.height != plain.height ||
        fast.bits != plain.bits || fast.consumed != plain.consumed)
        std::abort();
    return 0;
}
