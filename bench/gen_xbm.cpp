// Writes a large X bitmap of pseudo-random pixels to standard output in one
// of the layouts common writers produce, the same bytes for the same
// arguments:
//
//     gen_xbm LAYOUT WIDTH HEIGHT [SEED]
#include "generate.h"

#include <cstdlib>
#include <cstring>

namespace {

bool parse_size(const char* text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && *value >= 0 && *value <= 10000000;
}

} // namespace

int main(int argc, char* argv[]) {
    long width = 0;
    long height = 0;
    const xbm_layout* layout = argc >= 2 ? find_xbm_layout(argv[1]) : nullptr;
    if (argc < 4 || argc > 5 || layout == nullptr || !parse_size(argv[2], &width) ||
        !parse_size(argv[3], &height)) {
        std::fputs("usage: gen_xbm LAYOUT WIDTH HEIGHT [SEED]\nlayouts:", stderr);
        for (int i = 0; i < xbm_layout_count; ++i) std::fprintf(stderr, " %s", xbm_layouts[i].name);
        std::fputs("\n", stderr);
        return 2;
    }
    std::uint64_t seed = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1;
    if (!generate_xbm(stdout, layout, width, height, seed)) {
        std::perror("gen_xbm: write error");
        return 1;
    }
    return 0;
}
