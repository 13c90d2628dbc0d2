// Times the reader in-process on one file, decoding from the stream's buffer
// and a character at a time, each the median of several rounds.  Portable
// (no benchmark library), so that it runs in the Windows build under Wine:
//
//     bench_read FILE [ROUNDS]
#include "xbm.h"
#include "xbm_testing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double read_once_ms(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::perror(path);
        std::exit(1);
    }
    auto start = std::chrono::steady_clock::now();
    int width = 0;
    int height = 0;
    unsigned char* data = nullptr;
    xbm_read(in, &width, &height, &data);
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::free(data);
    std::fclose(in);
    return elapsed.count();
}

double median_ms(const char* path, int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(read_once_ms(path));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: bench_read FILE [ROUNDS]\n", stderr);
        return 2;
    }
    int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    xbm_use_stream_buffer(true);
    double buffered = median_ms(argv[1], rounds);
    xbm_use_stream_buffer(false);
    double by_character = median_ms(argv[1], rounds);
    std::printf("from the stream buffer %.2f ms, by character %.2f ms, ratio %.1f\n", buffered,
                by_character, by_character / buffered);
    return 0;
}
