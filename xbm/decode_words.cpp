// The portable fast path: values decoded eight bytes at a time with plain
// integer operations (a load of a word checks a whole value's shape, and a
// table turns two hex characters into a byte), for the layouts writers use:
// "0x5a, " for X11 and "0x5a3c, " for X10, with any separators between
// values.  Every byte of a value is checked exactly; a malformed value stops
// the run before it.
#include "decode.h"

#include "hex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Eight bytes as a little-endian number: byte i in bits 8i to 8i + 7.
std::uint64_t load_le64(const unsigned char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

constexpr std::uint64_t chars(char a, char b) {
    return static_cast<unsigned char>(a) | static_cast<std::uint64_t>(static_cast<unsigned char>(b))
                                               << 8;
}

// Characters that end an X11 value: neither a hex digit nor an 'x'.
struct flag_table_t {
    bool value[256];
};

constexpr flag_table_t make_value_end_table() {
    flag_table_t table{};
    for (int c = 0; c < 256; ++c) {
        bool hex_digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        table.value[c] = !hex_digit && c != 'x' && c != 'X';
    }
    return table;
}

constexpr flag_table_t ends_value = make_value_end_table();

// The number of leading bytes of a word (taken as little-endian) for which
// `is_match` has no high bit set, 8 when none has.  Only the lowest set bit
// counts, so borrows that disturb bytes above it do no harm.
unsigned skippable_bytes(std::uint64_t is_match) {
    if (is_match == 0) return 8;
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctzll(is_match)) / 8;
#else
    unsigned bytes = 0;
    while ((is_match & 0x80) == 0) {
        is_match >>= 8;
        ++bytes;
    }
    return bytes;
#endif
}

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

// High bit set in each byte that equals `c` (exact for the lowest such byte).
std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) {
    std::uint64_t x = word ^ (ones * c);
    return (x - ones) & ~x & highs;
}

// High bit set in each byte of 0x30 ('0') or more; every byte below it is
// neither a hex digit nor an 'x', so it only separates values.
std::uint64_t bytes_from_digit_zero(std::uint64_t word) {
    return (((word & ~highs) + ones * (0x80 - '0')) | word) & highs;
}

} // namespace

void x10_advance(x10_output* out, std::size_t words) {
    out->next += 2 * words;
    out->words_left_in_row -= static_cast<int>(words);
    if (out->words_left_in_row == 0) {
        out->words_left_in_row = out->words_per_row;
        // The row's last high byte was a pad byte: the next word overwrites
        // it, or it lands in the spare bytes at the buffer's end.
        if (out->pad) --out->next;
    }
}

std::size_t x10_decode_words(const unsigned char* in, std::size_t size, std::size_t limit,
                             x10_output* where, std::size_t wanted, std::size_t* consumed) {
    *consumed = 0;
    if (size < 16) return 0;
    x10_output local = *where; // kept in registers through the loop
    x10_output* out = &local;
    const unsigned char* p = in;
    // 16 bytes are readable up to here, and values start no later.
    const unsigned char* last = in + std::min(size - 16, limit);
    std::size_t done = 0;
    while (done < wanted && p <= last) {
        // A run of values, each followed by at most 8 separators, up to the
        // end of the row.  Each value moves p on by at most 13 bytes, so
        // `run` values stay within the readable bytes.
        std::size_t run = std::min({wanted - done, static_cast<std::size_t>(out->words_left_in_row),
                                    static_cast<std::size_t>(last - p) / 13 + 1});
        unsigned char* row = out->next;
        std::size_t words = 0;
        for (; words < run; ++words) {
            std::uint64_t word = load_le64(p);
            if ((word & 0xff) != 'x') break;
            int high = hex_pair.value[(word >> 8) & 0xffff];
            int low = hex_pair.value[(word >> 24) & 0xffff];
            if ((high | low) > 255) break;
            row[2 * words] = static_cast<unsigned char>(low);
            row[2 * words + 1] = static_cast<unsigned char>(high);
            // Usually ", 0" stands before the next 'x'.
            if ((word >> 40) == (chars(',', ' ') | chars('0', 0) << 16))
                p += 8;
            else
                p += 5 + skippable_bytes(bytes_equal(load_le64(p + 5), 'x'));
        }
        x10_advance(out, words);
        done += words;
        if (words == run || p > last) continue;

        // Not at an 'x' (long separators), or a malformed value.
        std::uint64_t word = load_le64(p);
        if ((word & 0xff) == 'x') break;
        p += skippable_bytes(bytes_equal(word, 'x'));
    }
    *where = local;
    *consumed = static_cast<std::size_t>(p - in);
    return done;
}

std::size_t x11_decode_words(const unsigned char* in, std::size_t size, std::size_t limit,
                             unsigned char* out, std::size_t wanted, std::size_t* consumed) {
    *consumed = 0;
    if (size < 8) return 0;
    const unsigned char* p = in;
    // 8 bytes are readable up to here, and values start no later.
    const unsigned char* last = in + std::min(size - 8, limit);
    const unsigned char* out_start = out;
    const unsigned char* out_end = out + wanted;
    // The usual layout: "0x5a, " with the next value right after.
    constexpr std::uint64_t usual_mask = 0xffff0000ffffu;
    constexpr std::uint64_t usual = chars('0', 'x') | chars(',', ' ') << 32;
    while (out < out_end && p <= last) {
        // A run in the usual layout.
        std::size_t run = std::min(static_cast<std::size_t>(out_end - out),
                                   static_cast<std::size_t>(last - p) / 6 + 1);
        std::size_t values = 0;
        for (; values < run; ++values, p += 6) {
            std::uint64_t word = load_le64(p);
            if ((word & usual_mask) != usual) break;
            int value = hex_pair.value[(word >> 16) & 0xffff];
            if (value > 255) break;
            out[values] = static_cast<unsigned char>(value);
        }
        out += values;
        if (values == run) continue;

        // Anything else: one value with another prefix or end, or a skip
        // over separators.
        std::uint64_t word = load_le64(p);
        if ((word & 0xdfff) == chars('0', 'X')) {
            int value = hex_pair.value[(word >> 16) & 0xffff];
            if (value > 255 || !ends_value.value[(word >> 32) & 0xff]) break;
            *out++ = static_cast<unsigned char>(value);
            p += 5;
        } else if (unsigned skip = skippable_bytes(bytes_from_digit_zero(word)); skip != 0) {
            p += skip;
        } else if (hex_value(*p) == not_hex) {
            ++p;
        } else {
            break;
        }
    }
    *consumed = static_cast<std::size_t>(p - in);
    return static_cast<std::size_t>(out - out_start);
}
