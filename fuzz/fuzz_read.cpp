// Fuzz target: the X bitmap reader alone.
#include "harness.h"
#include "xbm.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* stream = fuzz_open(data, size);
    if (stream == nullptr) return 0;
    try {
        int width = 0;
        int height = 0;
        unsigned char* bits = nullptr;
        xbm_read(stream, &width, &height, &bits);
        // Every byte the driver may read must be there and initialised.
        std::size_t bytes =
            (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
        unsigned int sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) sum += bits[i];
        if (sum == 0xffffffffu) std::abort(); // keeps the reads from being optimised away
        std::free(bits);
    } catch (const fuzz_run_ended&) {
    }
    std::fclose(stream);
    return 0;
}
