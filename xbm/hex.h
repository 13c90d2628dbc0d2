// Hex digits as the reader reads them.
#pragma once

// The value of a character as a hex digit, indexed by the character's code
// (0 to 255); 256 for any other character, so that a pair with a non-digit
// in it always comes to more than 255.
constexpr int not_hex = 256;

// The value of character code `c` as a hex digit, or not_hex.
constexpr int hex_digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return not_hex;
}

// The NEON decoders' table: at c - '0', for each code c from '0' to 'o',
// the value of c as a hex digit plus 16, or 0 for any other code.
struct neon_digit_table {
    unsigned char value[64];
};

constexpr neon_digit_table make_neon_digit_table() {
    neon_digit_table table{};
    for (int i = 0; i < 64; ++i) {
        int value = hex_digit_value('0' + i);
        table.value[i] = static_cast<unsigned char>(value == not_hex ? 0 : value + 16);
    }
    return table;
}

struct hex_digit_table {
    short value[256];
};
extern const hex_digit_table hex_digit;

inline int hex_value(int c) {
    return hex_digit.value[static_cast<unsigned char>(c)];
}

// Two characters as one byte, the first character in the low byte of the
// index (as a little-endian load of two bytes gives them): the first is the
// high digit.  Above 255 when either is not a hex digit.
struct hex_pair_table {
    short value[65536];
};
extern const hex_pair_table hex_pair;
