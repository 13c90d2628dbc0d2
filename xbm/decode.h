// Decoding runs of values from bytes in memory: the reader's fast path.
//
// The reader hands over the bytes its stream has buffered.  A decoder takes
// values from them for as long as they are in a layout it knows, and stops
// at anything else (an unusual layout, a malformed value, the end of the
// bytes), leaving the rest to the reader's character-by-character way,
// which reports every error.  It reports how many bytes it has consumed:
// exactly as many as reading its values a character at a time would have
// consumed, given that at least one more value follows them.  (A next value
// is always due, since the reader keeps the image's last value for itself:
// the characters between two values may therefore be consumed with the
// first.)
#pragma once

#include <cstddef>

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
void x10_advance(x10_output* out, std::size_t words);

// X11: values "0x" (or "0X") and two hex digits, each ended by one other
// character.  Stores at most `wanted` values at `out` and returns how many;
// *consumed is the number of the `size` bytes at `in` used for them.
std::size_t x11_decode_run(const unsigned char* in, std::size_t size, unsigned char* out,
                           std::size_t wanted, std::size_t* consumed);

// X10: values "x" and four hex digits, with any characters before the 'x'.
// Stores at most `wanted` words through `out` and returns how many.
std::size_t x10_decode_run(const unsigned char* in, std::size_t size, x10_output* out,
                           std::size_t wanted, std::size_t* consumed);
