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
//
// Two paths do the work, text line by text line: whole lines of a learned
// shape with vector instructions (decode_lines.h), where the processor has
// them, and otherwise values eight bytes at a time with plain integer
// operations (decode_words.cpp).
#pragma once

#include "decode_lines.h"

#include <cstddef>

// Where the next X10 word goes: its low byte, then its high byte unless the
// word ends a row that has a pad byte.  `end` is the end of the buffer.
struct x10_output {
    unsigned char* next;
    unsigned char* end;
    int words_per_row;
    int words_left_in_row;
    bool pad;
};

// Moves past `words` words just written at out->next, none of them beyond
// the end of the current row.
void x10_advance(x10_output* out, std::size_t words);

// What a decoder keeps between runs over one image's values: the shape of
// line it has learned, and when it may next try to learn one.
struct decode_state {
    bool x10;
    std::size_t learn_wait;    // bytes of text to let pass before the next try
    std::size_t learn_backoff; // how many to let pass after the next failed try
    alignas(32) line_layout layout;
    // X10 rows with pad bytes: lines are decoded here, then stored row by row.
    unsigned char scratch[2 * static_cast<std::size_t>(block_max) + store_overrun];
};

void decode_state_init(decode_state* state, bool x10);

// X11: stores at most `wanted` values at `out`, where `room` bytes may be
// written, and returns how many; *consumed is the number of the `size`
// bytes at `in` used for them.
std::size_t x11_decode_run(decode_state* state, const unsigned char* in, std::size_t size,
                           unsigned char* out, std::size_t wanted, std::size_t room,
                           std::size_t* consumed);

// X10: stores at most `wanted` words through `out` and returns how many.
std::size_t x10_decode_run(decode_state* state, const unsigned char* in, std::size_t size,
                           x10_output* out, std::size_t wanted, std::size_t* consumed);

// The word-at-a-time path, for the values that start within the first
// `limit` bytes (those of one text line, when `limit` is where it ends).
std::size_t x11_decode_words(const unsigned char* in, std::size_t size, std::size_t limit,
                             unsigned char* out, std::size_t wanted, std::size_t* consumed);
std::size_t x10_decode_words(const unsigned char* in, std::size_t size, std::size_t limit,
                             x10_output* out, std::size_t wanted, std::size_t* consumed);
