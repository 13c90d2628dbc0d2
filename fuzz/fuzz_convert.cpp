// Fuzz target: the whole conversion, reader, row expansion and PBM writer,
// with the image written to the null device.
#include "driver.h"
#include "harness.h"
#include "xbm.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* sink = std::fopen(null_device, "wb");
    pm_limit_allocimage(fuzz_image_limit);
    std::FILE* stream = fuzz_open(data, size);
    if (stream == nullptr || sink == nullptr) std::abort();
    unsigned char* bits = nullptr;
    pm_set_exit_hook(throw_run_ended);
    try {
        int width = 0;
        int height = 0;
        xbm_read(stream, &width, &height, &bits);
        write_packed_bitmap(sink, width, height, bits);
    } catch (const run_ended&) {
    }
    std::free(bits);
    std::fclose(stream);
    return 0;
}
