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
#include "xbm_testing.h"

#include "decode.h"
#include "hex.h"
#include "ostrel.h"
#include "stream_reader.h"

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

// The values are read from the line after the declaration on, the plain
// way: a character at a time.  Where the reader can see the stream's bytes
// in memory (stream_reader.h), runs of values are first decoded straight
// from them (decode.h), and exactly the characters the plain way would have
// consumed are used.  The image's last value always goes the plain way, so
// the stream is read no further than it; so do anything out of the
// ordinary and every error.

bool use_stream_buffer = true;
bool portable_reading = false;

// Reads two characters as one hex byte; both are read before either is
// tested.  Returns the message for a failure, or nullptr.
const char* read_hex_pair(stream_reader* in, int* byte) {
    int first = stream_reader_getc(in);
    int second = stream_reader_getc(in);
    if (first == EOF || second == EOF) return xbm_msg_eof;
    *byte = hex_value(first) * 16 + hex_value(second);
    return *byte > 255 ? xbm_msg_syntax : nullptr;
}

// X10: a lowercase 'x' and four hex digits, high byte first.  Returns the
// message for a failure, or nullptr.
const char* read_x10_value(stream_reader* in, int* high, int* low) {
    int c;
    do {
        c = stream_reader_getc(in);
        if (c == EOF) return xbm_msg_eof;
    } while (c != 'x');
    const char* failure = read_hex_pair(in, high);
    return failure != nullptr ? failure : read_hex_pair(in, low);
}

const char* read_x10_values(stream_reader* in, unsigned char* data, int length, int bytes_per_line,
                            bool pad) {
    x10_output out{data, data + length, bytes_per_line / 2, bytes_per_line / 2, pad};
    decode_state fast;
    decode_state_init(&fast, true);
    std::size_t words = static_cast<std::size_t>(length) / 2;
    while (words > 0) {
        std::size_t available = 0;
        if (const unsigned char* bytes = stream_reader_bytes(in, &available)) {
            std::size_t consumed = 0;
            words -= x10_decode_run(&fast, bytes, available, &out, words - 1, &consumed);
            stream_reader_consume(in, consumed);
        }
        int high = 0;
        int low = 0;
        const char* failure = read_x10_value(in, &high, &low);
        if (failure != nullptr) return failure;
        out.next[0] = static_cast<unsigned char>(low);
        out.next[1] = static_cast<unsigned char>(high);
        x10_advance(&out, 1);
        --words;
    }
    return nullptr;
}

// X11: a run of hex digits, with 'x' or 'X' allowed while the value is
// still 0 (a "0x" prefix, leading zeros); the character after the run ends
// it and is consumed.  Returns the message for a failure, or nullptr.
const char* read_x11_value(stream_reader* in, int* value) {
    int c;
    do {
        c = stream_reader_getc(in);
        if (c == EOF) return xbm_msg_eof;
    } while (hex_value(c) == not_hex);

    *value = hex_value(c);
    for (;;) {
        c = stream_reader_getc(in);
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

const char* read_x11_values(stream_reader* in, unsigned char* data, int length) {
    decode_state fast;
    decode_state_init(&fast, false);
    std::size_t count = 0;
    std::size_t total = static_cast<std::size_t>(length);
    while (count < total) {
        std::size_t available = 0;
        if (const unsigned char* bytes = stream_reader_bytes(in, &available)) {
            std::size_t consumed = 0;
            count += x11_decode_run(&fast, bytes, available, data + count, total - count - 1,
                                    total - count, &consumed);
            stream_reader_consume(in, consumed);
        }
        int value = 0;
        const char* failure = read_x11_value(in, &value);
        if (failure != nullptr) return failure;
        data[count++] = static_cast<unsigned char>(value);
    }
    return nullptr;
}

} // namespace

void xbm_use_stream_buffer(bool enabled) {
    use_stream_buffer = enabled;
}

void xbm_use_portable_reading(bool enabled) {
    portable_reading = enabled;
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

    auto* buffer = static_cast<unsigned char*>(pm_allocimage(static_cast<std::size_t>(length)));
    if (buffer == nullptr) pm_error(xbm_msg_out_of_memory);

    stream_reader in{};
    stream_reader_start(&in, stream, use_stream_buffer && !portable_reading, use_stream_buffer);
    const char* failure = x10 ? read_x10_values(&in, buffer, length, bytes_per_line, pad)
                              : read_x11_values(&in, buffer, length);
    // A stream read ahead that cannot be set back after the last value is
    // not where the caller must find it: a read error like any other.
    if (!stream_reader_finish(&in) && failure == nullptr) failure = xbm_msg_eof;
    if (failure != nullptr) {
        std::free(buffer);
        pm_error(failure);
    }
    *width = static_cast<int>(given_width);
    *height = static_cast<int>(given_height);
    *data = buffer;
}
