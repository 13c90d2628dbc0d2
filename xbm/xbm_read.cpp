// X bitmap reader.
//
// An X bitmap is a fragment of C source text:
//
//     #define name_width 16
//     #define name_height 2
//     #define name_x_hot 0            (optional, ignored)
//     static char name_bits[] = {
//        0x01, 0x80, 0xff, 0x00 };
//
// Header lines are read one at a time until the line that opens the array.
// "#define <name> <decimal>" lines whose name ends in "width" or "height"
// (the part after the last underscore, or the whole name) give the
// dimensions; the last one read wins.  The array line selects the form:
//
//   X11  "static char" or "static unsigned char": 8-bit values, each row
//        (width + 7) / 8 bytes.
//   X10  "static short": 16-bit values written "0x" and four hex digits,
//        each row a whole number of words; a row whose last word carries
//        8 or fewer pixels has a pad byte (that word's high byte), which
//        is dropped.
//
// Values are read from the line after the array line on.  Within a byte the
// least significant bit is the leftmost pixel; a set bit is black.  The
// result keeps that layout, (width + 7) / 8 bytes a row, so the caller needs
// no knowledge of the form.
#include "xbm.h"

#include "ostrel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// One header line is read into a buffer of this size: at most 499
// characters and the terminator.  A read that fills it is "line too long";
// stored files are written to this limit, so it stays as it is.
constexpr int line_size = 500;

// Sentinel for a dimension that no definition gave.
constexpr long long not_given = -1;

// A definition's number is read with saturation at this bound, far beyond
// any int, so that no number is too long to be told apart from a valid one.
constexpr long long number_ceiling = 1LL << 40;

// Value of a character as a hex digit; 256 for every other character, so
// that a pair with a non-digit in it always exceeds 255.
constexpr int not_hex = 256;

struct hex_table_t {
    short value[256];
};

constexpr hex_table_t make_hex_table() {
    hex_table_t table{};
    for (int c = 0; c < 256; ++c) table.value[c] = not_hex;
    for (int c = '0'; c <= '9'; ++c) table.value[c] = static_cast<short>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table.value[c] = static_cast<short>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table.value[c] = static_cast<short>(c - 'A' + 10);
    return table;
}

constexpr hex_table_t hex = make_hex_table();

int hex_value(int c) {
    return hex.value[static_cast<unsigned char>(c)];
}

// White space as the formatted scans see it in the C locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Scans a line as "#define %s %d" would, reading the number itself so that
// one too large for an int saturates instead of being undefined.  On a
// match, sets the span of the name and the number and returns true.
bool scan_define(const char* line, const char** name, std::size_t* name_length, long long* number) {
    static constexpr char keyword[] = "#define";
    if (std::strncmp(line, keyword, sizeof keyword - 1) != 0) return false;
    const char* p = skip_blanks(line + sizeof keyword - 1);
    const char* name_start = p;
    while (*p != '\0' && !is_blank(*p)) ++p;
    if (p == name_start) return false;
    *name = name_start;
    *name_length = static_cast<std::size_t>(p - name_start);

    p = skip_blanks(p);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!is_digit(*p)) return false;
    long long value = 0;
    for (; is_digit(*p); ++p) {
        if (value < number_ceiling) value = value * 10 + (*p - '0');
    }
    *number = negative ? -value : value;
    return true;
}

// The part of a name after its last underscore, or the whole name.
bool name_ends_in(const char* name, std::size_t length, const char* word) {
    std::size_t start = length;
    while (start > 0 && name[start - 1] != '_') --start;
    std::size_t word_length = std::strlen(word);
    return length - start == word_length && std::memcmp(name + start, word, word_length) == 0;
}

// Recognises the line that opens the array; sets *x10 for the X10 form.
bool scan_declaration(const char* line, bool* x10) {
    char name[line_size];
    if (std::sscanf(line, "static short %499s = {", name) == 1) {
        *x10 = true;
        return true;
    }
    if (std::sscanf(line, "static char %499s = {", name) == 1 ||
        std::sscanf(line, "static unsigned char %499s = {", name) == 1) {
        *x10 = false;
        return true;
    }
    return false;
}

// Reads header lines up to and including the array declaration.
void read_header(std::FILE* stream, long long* width, long long* height, bool* x10) {
    char line[line_size];
    *width = not_given;
    *height = not_given;
    for (;;) {
        if (std::fgets(line, line_size, stream) == nullptr) pm_error(xbm_msg_no_declaration);
        if (std::strlen(line) == line_size - 1) pm_error(xbm_msg_line_too_long);

        const char* name = nullptr;
        std::size_t name_length = 0;
        long long number = 0;
        if (scan_define(line, &name, &name_length, &number)) {
            if (name_ends_in(name, name_length, "width"))
                *width = number;
            else if (name_ends_in(name, name_length, "height"))
                *height = number;
        } else if (scan_declaration(line, x10)) {
            return;
        }
    }
}

// Checks the dimensions and works out the layout of the array.  Every
// negative dimension, and every pair whose array would not fit a signed
// 32-bit count, is refused: the buffer then always holds all that is stored
// into it and all that the caller reads from it.
void plan_layout(long long width, long long height, bool x10, bool* pad, int* bytes_per_line,
                 int* length) {
    if (width == not_given) pm_error(xbm_msg_invalid_width);
    if (height == not_given) pm_error(xbm_msg_invalid_height);
    if (width < 0 || height < 0 || width > INT32_MAX - 7 || height > INT32_MAX)
        pm_error(xbm_msg_dimensions);

    *pad = x10 && width % 16 >= 1 && width % 16 <= 8;
    long long per_line = (width + 7) / 8 + (*pad ? 1 : 0);
    // Both factors are below 2^31, so the product fits in 64 bits.
    long long total = per_line * height;
    if (total > INT32_MAX || static_cast<unsigned long long>(total) > SIZE_MAX)
        pm_error(xbm_msg_dimensions);
    *bytes_per_line = static_cast<int>(per_line);
    *length = static_cast<int>(total);
}

// The values are read from the line after the declaration on.  Each value
// is read the plain way, character by character with getc.  Where the C
// library lets a program see the bytes a stream already holds (glibc, as
// gnulib's freadptr and freadseek do), runs of values in the usual layout are
// decoded straight from those bytes instead, and the stream is moved past
// exactly the characters the plain way would have consumed; anything out of
// the ordinary, and every error, is left to the plain way.

bool use_stream_buffer = true;

// The bytes the stream holds that have not been read yet.
const unsigned char* buffered_bytes(std::FILE* stream, std::size_t* available) {
#if defined(__GLIBC__)
    if (use_stream_buffer && stream->_IO_read_ptr < stream->_IO_read_end) {
        *available = static_cast<std::size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
        return reinterpret_cast<const unsigned char*>(stream->_IO_read_ptr);
    }
#else
    (void)stream;
#endif
    *available = 0;
    return nullptr;
}

void consume_buffered(std::FILE* stream, std::size_t count) {
#if defined(__GLIBC__)
    stream->_IO_read_ptr += count;
#else
    (void)stream;
    (void)count;
#endif
}

// Two characters, the first in the low byte, as a hex byte; above 255 when
// either is not a hex digit.
struct hex_pair_table_t {
    short value[65536];
};

constexpr hex_pair_table_t make_hex_pair_table() {
    hex_pair_table_t table{};
    for (int i = 0; i < 65536; ++i)
        table.value[i] = static_cast<short>(hex.value[i & 0xff] * 16 + hex.value[i >> 8]);
    return table;
}

constexpr hex_pair_table_t hex_pair = make_hex_pair_table();

// Characters that end an X11 value: neither a hex digit nor an 'x'.
struct flag_table_t {
    bool value[256];
};

constexpr flag_table_t make_value_end_table() {
    flag_table_t table{};
    for (int c = 0; c < 256; ++c) table.value[c] = hex.value[c] == not_hex && c != 'x' && c != 'X';
    return table;
}

constexpr flag_table_t ends_value = make_value_end_table();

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

// Reads two characters as one hex byte; both are read before either is
// tested.  Returns the message for a failure, or nullptr.
const char* read_hex_pair(std::FILE* stream, int* byte) {
    int first = std::getc(stream);
    int second = std::getc(stream);
    if (first == EOF || second == EOF) return xbm_msg_eof;
    *byte = hex_value(first) * 16 + hex_value(second);
    return *byte > 255 ? xbm_msg_syntax : nullptr;
}

// Where the next X10 word goes: its low byte, then its high byte unless the
// word ends a row that has a pad byte.
struct x10_output {
    unsigned char* next;
    int words_per_row;
    int words_left_in_row;
    bool pad;
};

// Moves past `words` words just written at out->next, none of them beyond
// the end of the current row.
void advance_x10(x10_output* out, std::size_t words) {
    out->next += 2 * words;
    out->words_left_in_row -= static_cast<int>(words);
    if (out->words_left_in_row == 0) {
        out->words_left_in_row = out->words_per_row;
        // The row's last high byte was a pad byte: the next word overwrites
        // it, or it lands in the spare bytes at the buffer's end.
        if (out->pad) --out->next;
    }
}

void store_x10_word(x10_output* out, int high, int low) {
    out->next[0] = static_cast<unsigned char>(low);
    out->next[1] = static_cast<unsigned char>(high);
    advance_x10(out, 1);
}

// X10, the plain way: a lowercase 'x' and four hex digits, high byte first.
// Returns the message for a failure, or nullptr.
const char* read_x10_value(std::FILE* stream, int* high, int* low) {
    int c;
    do {
        c = std::getc(stream);
        if (c == EOF) return xbm_msg_eof;
    } while (c != 'x');
    const char* failure = read_hex_pair(stream, high);
    return failure != nullptr ? failure : read_hex_pair(stream, low);
}

// The number of leading bytes of `word` (taken as little-endian) for which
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

// X10, from the stream's buffer: values "x" and four hex digits, with any
// characters before the 'x'.  Stores at most `wanted` words, and returns how
// many.  A next value is always due, so the characters up to its 'x' may be
// consumed with a value.
std::size_t decode_x10_buffered(std::FILE* stream, x10_output* out, std::size_t wanted) {
    std::size_t available = 0;
    const unsigned char* start = buffered_bytes(stream, &available);
    if (available < 16) return 0;
    const unsigned char* p = start;
    const unsigned char* last = start + (available - 16); // 16 bytes readable up to here
    std::size_t done = 0;
    while (done < wanted && p <= last) {
        // A run of values, each followed by at most 8 separators, up to the
        // end of the row.
        // Each value moves p on by at most 13 bytes, so `run` values stay
        // within the readable bytes.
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
        advance_x10(out, words);
        done += words;
        if (words == run || p > last) continue;

        // Not at an 'x' (long separators), or a malformed value.
        std::uint64_t word = load_le64(p);
        if ((word & 0xff) == 'x') break;
        p += skippable_bytes(bytes_equal(word, 'x'));
    }
    consume_buffered(stream, static_cast<std::size_t>(p - start));
    return done;
}

const char* read_x10_values(std::FILE* stream, unsigned char* data, int length, int bytes_per_line,
                            bool pad) {
    x10_output out{data, bytes_per_line / 2, bytes_per_line / 2, pad};
    std::size_t words = static_cast<std::size_t>(length) / 2;
    while (words > 0) {
        words -= decode_x10_buffered(stream, &out, words - 1);
        int high = 0;
        int low = 0;
        const char* failure = read_x10_value(stream, &high, &low);
        if (failure != nullptr) return failure;
        store_x10_word(&out, high, low);
        --words;
    }
    return nullptr;
}

// X11, the plain way: a run of hex digits, with 'x' or 'X' allowed while the
// value is still 0 (a "0x" prefix, leading zeros); the character after the
// run ends it and is consumed.  Returns the message for a failure, or nullptr.
const char* read_x11_value(std::FILE* stream, int* value) {
    int c;
    do {
        c = std::getc(stream);
        if (c == EOF) return xbm_msg_eof;
    } while (hex_value(c) == not_hex);

    *value = hex_value(c);
    for (;;) {
        c = std::getc(stream);
        if (c == EOF) return xbm_msg_eof;
        int digit = hex_value(c);
        if (digit != not_hex) {
            *value = *value * 16 + digit;
            if (*value > 255) return xbm_msg_syntax;
        } else if (c == 'x' || c == 'X') {
            if (*value != 0) return xbm_msg_syntax;
        } else {
            return nullptr;
        }
    }
}

// X11, from the stream's buffer: values written "0x" (or "0X") and two hex
// digits and ended by one other character, with anything but hex digits
// between them.  Stores at most `wanted` values, and returns how many.  A
// next value is always due, so the separator after a value may be consumed
// with it.
std::size_t decode_x11_buffered(std::FILE* stream, unsigned char* out, std::size_t wanted) {
    std::size_t available = 0;
    const unsigned char* start = buffered_bytes(stream, &available);
    if (available < 8) return 0;
    const unsigned char* p = start;
    const unsigned char* last = start + (available - 8); // 8 bytes readable up to here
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
        } else if (hex.value[*p] == not_hex) {
            ++p;
        } else {
            break;
        }
    }
    consume_buffered(stream, static_cast<std::size_t>(p - start));
    return static_cast<std::size_t>(out - out_start);
}

const char* read_x11_values(std::FILE* stream, unsigned char* data, int length) {
    std::size_t count = 0;
    std::size_t total = static_cast<std::size_t>(length);
    while (count < total) {
        count += decode_x11_buffered(stream, data + count, total - count - 1);
        int value = 0;
        const char* failure = read_x11_value(stream, &value);
        if (failure != nullptr) return failure;
        data[count++] = static_cast<unsigned char>(value);
    }
    return nullptr;
}

} // namespace

void xbm_use_stream_buffer(bool enabled) {
    use_stream_buffer = enabled;
}

void xbm_read(std::FILE* stream, int* width, int* height, unsigned char** data) {
    long long given_width = 0;
    long long given_height = 0;
    bool x10 = false;
    read_header(stream, &given_width, &given_height, &x10);

    bool pad = false;
    int bytes_per_line = 0;
    int length = 0;
    plan_layout(given_width, given_height, x10, &pad, &bytes_per_line, &length);

    // An empty image still gets a real buffer: malloc(0) may return null.
    auto* buffer = static_cast<unsigned char*>(
        std::malloc(length != 0 ? static_cast<std::size_t>(length) : 1));
    if (buffer == nullptr) pm_error(xbm_msg_out_of_memory);

    const char* failure = x10 ? read_x10_values(stream, buffer, length, bytes_per_line, pad)
                              : read_x11_values(stream, buffer, length);
    if (failure != nullptr) {
        std::free(buffer);
        pm_error(failure);
    }
    *width = static_cast<int>(given_width);
    *height = static_cast<int>(given_height);
    *data = buffer;
}
