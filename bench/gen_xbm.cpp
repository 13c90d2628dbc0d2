// Writes a large X bitmap of pseudo-random pixels to standard output, the
// same bytes for the same arguments:
//
//     gen_xbm x11|x10 WIDTH HEIGHT [SEED]
//
// X11 values are written "0x5a, " twelve to a line, X10 values "0x5a3c, "
// eight to a line, as X's own tools write them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// xorshift64*: small, fast and the same everywhere.
std::uint64_t next_random(std::uint64_t* state) {
    *state ^= *state >> 12;
    *state ^= *state << 25;
    *state ^= *state >> 27;
    return *state * 0x2545f4914f6cdd1dULL;
}

bool parse_size(const char* text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && *value >= 0 && *value <= 1000000;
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
    std::uint64_t state = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1;
    state = state * 2 + 1; // never 0

    std::printf("#define bench_width %ld\n#define bench_height %ld\n", width, height);
    std::printf("static %s bench_bits[] = {\n", x10 ? "short" : "unsigned char");
    long per_row = x10 ? (width + 15) / 16 : (width + 7) / 8;
    long count = per_row * height;
    int per_line = x10 ? 8 : 12;
    for (long i = 0; i < count; ++i) {
        unsigned value = static_cast<unsigned>(next_random(&state) >> 40) & (x10 ? 0xffffu : 0xffu);
        std::printf(x10 ? "%s0x%04x" : "%s0x%02x", i % per_line == 0 ? "   " : " ", value);
        std::fputs(i + 1 == count ? "};\n" : i % per_line == per_line - 1 ? ",\n" : ",", stdout);
    }
    if (count == 0) std::fputs("};\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
