/*
 * Computes the hex lookup tables at compile time, pairs from single digits.
 */
#include "hex.h"

namespace {

constexpr hex_digit_table make_hex_digit_table() {
    hex_digit_table table{};
    for (int c = 0; c < 256; ++c) table.value[c] = static_cast<short>(hex_digit_value(c));
    return table;
}

constexpr hex_digit_table digits = make_hex_digit_table();

constexpr hex_pair_table make_hex_pair_table() {
    hex_pair_table table{};
    // "5a" has index 0x6135, giving 5 * 16 + 10 = 90.
    for (int i = 0; i < 65536; ++i)
        table.value[i] = static_cast<short>(digits.value[i & 0xff] * 16 + digits.value[i >> 8]);
    return table;
}

} // namespace

// The header's extern declaration keeps this linkable; constexpr alone would make it internal.
constexpr hex_digit_table hex_digit = digits;
constexpr hex_pair_table hex_pair = make_hex_pair_table();
