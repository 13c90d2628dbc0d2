// Writes a large X bitmap of pseudo-random pixels to standard output, the
// same bytes for the same arguments:
//
//     gen_xbm x11|x10 WIDTH HEIGHT [SEED]
#include "generate.h"

#include <cstdlib>
#include <cstring>

namespace {

bool parse_size(const char* text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && *value >= 0 && *value <= 100000;
}

} // namespace

int main(int argc, char* argv[]) {
    long width = 0;
    long height = 0;
    bool x10 = argc >= 2 && std::strcmp(argv[1], "x10") == 0;
    bool x11 = argc >= 2 && std::strcmp(argv[1], "x11") == 0;
    if (argc < 4 || argc > 5 || !(x10 || x11) || !parse_size(argv[2], &width) ||
        !parse_size(argv[3], &height)) {
        std::fputs("usage: gen_xbm x11|x10 WIDTH HEIGHT [SEED]\n", stderr);
        return 2;
    }
    std::uint64_t seed = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1;
    if (!generate_xbm(stdout, x10, width, height, seed)) {
        std::perror("gen_xbm: write error");
        return 1;
    }
    return 0;
}
