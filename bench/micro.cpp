// In-process micro-benchmarks of the reader and of row expansion plus the
// PBM writer, for profiling.  Throughput is counted in input bytes for the
// reader and in packed image bytes for the writer.
#include "driver.h"
#include "generate.h"
#include "xbm.h"
#include "xbm_testing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The fixed seed 1 makes each run of a given form and side parse identical text.
std::string make_xbm(bool x10, long side) {
    const xbm_layout* layout = find_xbm_layout(x10 ? "x10-bitmap" : "x11-xbitmap");
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    generate_xbm(out, layout, side, side, 1);
    // text and size are only dependable once the stream is flushed or closed, so this comes before
    // the copy; the buffer is then the caller's to free.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

void read_image(benchmark::State& state, bool x10, bool from_buffer) {
    std::string text = make_xbm(x10, state.range(0));
    // Set once ahead of the loop, since the call names no stream and so holds for every read that
    // follows.
    xbm_use_stream_buffer(from_buffer);
    for (auto _ : state) {
        // A stream is consumed by reading, so each pass opens a new one over the same text;
        // opening, closing and freeing are timed along with the read.
        std::FILE* in = fmemopen(text.data(), text.size(), "rb");
        int width = 0;
        int height = 0;
        unsigned char* data = nullptr;
        xbm_read(in, &width, &height, &data);
        benchmark::DoNotOptimize(data);
        std::free(data);
        std::fclose(in);
    }
    // Switched back on so that a by-character run does not pass its setting to the benchmark after
    // it.
    xbm_use_stream_buffer(true);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_read_x11(benchmark::State& state) {
    read_image(state, false, true);
}
void BM_read_x11_by_character(benchmark::State& state) {
    read_image(state, false, false);
}
void BM_read_x10(benchmark::State& state) {
    read_image(state, true, true);
}
void BM_read_x10_by_character(benchmark::State& state) {
    read_image(state, true, false);
}

void BM_expand_and_write(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    // Dividing before multiplying pads each row to whole bytes: side 64 gives 71 / 8 = 8 bytes a
    // row, 512 in all.
    std::vector<unsigned char> packed(static_cast<std::size_t>(side + 7) / 8 *
                                      static_cast<std::size_t>(side));
    unsigned seed = 1;
    // Unsigned arithmetic wraps by definition, and the shift skips the generator's low bits, which
    // repeat soonest; the first byte is 1103527590 >> 16 = 16838, cut to 198.
    for (unsigned char& byte : packed)
        byte = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) write_packed_bitmap(sink, side, side, packed.data());
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
}

BENCHMARK(BM_read_x11)->Arg(64)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_x11_by_character)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_x10)->Arg(64)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_x10_by_character)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_expand_and_write)->Arg(64)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
