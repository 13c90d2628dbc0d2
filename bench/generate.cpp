#include "generate.h"

namespace {

// xorshift64*: small, fast and the same everywhere.
std::uint64_t next_random(std::uint64_t* state) {
    *state ^= *state >> 12;
    *state ^= *state << 25;
    *state ^= *state >> 27;
    return *state * 0x2545f4914f6cdd1dULL;
}

} // namespace

bool generate_xbm(std::FILE* out, bool x10, long width, long height, std::uint64_t seed) {
    std::uint64_t state = seed * 2 + 1; // never 0
    std::fprintf(out, "#define bench_width %ld\n#define bench_height %ld\n", width, height);
    std::fprintf(out, "static %s bench_bits[] = {\n", x10 ? "short" : "unsigned char");
    long per_row = x10 ? (width + 15) / 16 : (width + 7) / 8;
    long count = per_row * height;
    long per_line = x10 ? 8 : 12;
    for (long i = 0; i < count; ++i) {
        unsigned value = static_cast<unsigned>(next_random(&state) >> 40) & (x10 ? 0xffffu : 0xffu);
        std::fprintf(out, x10 ? "%s0x%04x" : "%s0x%02x", i % per_line == 0 ? "   " : " ", value);
        std::fputs(i + 1 == count ? "};\n" : i % per_line == per_line - 1 ? ",\n" : ",", out);
    }
    if (count == 0) std::fputs("};\n", out);
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}
