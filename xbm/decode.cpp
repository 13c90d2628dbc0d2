// The fast path's run over the buffered bytes (see decode.h): lines of a
// learned shape with vectors while they last, then one text line the word
// way, and again.
//
// A shape is learned from a line that starts where a text line's first
// value starts, which is where the word path stops after a line end.  Lines
// are first tried with the shape already known; only when that fails is a
// new one learned, and when learning fails, more and more text lines go by
// before the next try, so that text with no regular shape costs hardly more
// than the word path alone.
#include "decode.h"

#include "ostrel.h"
#include "xbm_testing.h"

#include <algorithm>
#include <cstring>

namespace {

// The longest wait between two tries at learning, in text lines.
constexpr int learn_backoff_max = 64;

// Output bytes the vector path has decoded (xbm_vector_bytes_taken).
std::size_t vector_bytes = 0;

std::size_t decode_lines(pm_simd level, const line_layout* layout, const unsigned char* in,
                         std::size_t size, unsigned char* out, std::size_t max_lines) {
    std::size_t blocks = 0;
    switch (level) {
    case pm_simd::neon:
        blocks = decode_lines_neon(layout, in, size, out, max_lines);
        break;
    case pm_simd::avx512:
        blocks = decode_lines_avx512(layout, in, size, out, max_lines);
        break;
    case pm_simd::avx2:
        blocks = decode_lines_avx2(layout, in, size, out, max_lines);
        break;
    case pm_simd::ssse3:
        blocks = decode_lines_ssse3(layout, in, size, out, max_lines);
        break;
    case pm_simd::sse2:
        blocks = decode_lines_sse2(layout, in, size, out, max_lines);
        break;
    case pm_simd::none:
        break;
    }
    vector_bytes += blocks * static_cast<std::size_t>(layout->bytes);
    return blocks;
}

// How many lines fit in `values` values and in `room` bytes of output.
std::size_t lines_within(const decode_state* state, std::size_t values, std::size_t room) {
    auto bytes = static_cast<std::size_t>(state->layout.bytes);
    std::size_t values_per_line = state->x10 ? bytes / 2 : bytes;
    if (room < store_overrun) return 0;
    return std::min(values / values_per_line, (room - store_overrun) / bytes);
}

// Decodes lines at `in` with the shape known, or with one learned there when
// `line_start` says a text line's values start there.  Returns how many.
std::size_t run_lines(decode_state* state, pm_simd level, const unsigned char* in, std::size_t size,
                      unsigned char* out, std::size_t values, std::size_t room, bool line_start) {
    line_layout* layout = &state->layout;
    if (layout->length != 0) {
        // Near the end of the bytes, lines wait for the next run.
        if (size < static_cast<std::size_t>(layout->length) + line_overread) return 0;
        std::size_t lines =
            decode_lines(level, layout, in, size, out, lines_within(state, values, room));
        if (lines != 0) return lines;
    }
    if (!line_start || size < 2 * static_cast<std::size_t>(block_max)) return 0;
    if (state->learn_wait > 0) {
        --state->learn_wait;
        return 0;
    }
    std::size_t lines = 0;
    // AVX2's 256-bit vectors take two lanes, and so does the SSSE3
    // decoder, which takes lanes two at a time; SSE2 takes one.
    int lanes_per_vector = level == pm_simd::sse2 ? 1 : 2;
    bool learned = false;
    if (level == pm_simd::avx512)
        learned = learn_line_layout_avx512(in, size, state->x10, layout);
    else if (level == pm_simd::neon)
        learned = learn_line_layout_neon(in, size, state->x10, layout);
    else
        learned = learn_line_layout(in, size, state->x10, lanes_per_vector, layout);
    if (learned)
        lines = decode_lines(level, layout, in, size, out, lines_within(state, values, room));
    if (lines != 0) {
        state->learn_backoff = 1;
    } else {
        state->learn_wait = state->learn_backoff;
        state->learn_backoff = std::min(2 * state->learn_backoff, learn_backoff_max);
    }
    return lines;
}

// How far the word path goes: to the end of the text line `in` is on (its
// '\n', or the end of the bytes) while vectors take the lines, all the bytes
// in one go without them.
std::size_t word_limit(pm_simd level, const unsigned char* in, std::size_t size) {
    if (level == pm_simd::none) return size;
    const void* newline = std::memchr(in, '\n', size);
    return newline != nullptr
               ? static_cast<std::size_t>(static_cast<const unsigned char*>(newline) - in)
               : size;
}

// Moves an X10 output past `words` words written contiguously at out->next,
// across row ends; only for rows without pad bytes.
void x10_skip(x10_output* out, std::size_t words) {
    out->next += 2 * words;
    auto left = static_cast<std::size_t>(out->words_left_in_row);
    auto per_row = static_cast<std::size_t>(out->words_per_row);
    left = words < left ? left - words : per_row - (words - left) % per_row;
    out->words_left_in_row = static_cast<int>(left);
}

// Stores `words` decoded words row by row, dropping the pad bytes.
void x10_store(x10_output* out, const unsigned char* words_bytes, std::size_t words) {
    while (words > 0) {
        std::size_t row_part = std::min(words, static_cast<std::size_t>(out->words_left_in_row));
        std::memcpy(out->next, words_bytes, 2 * row_part);
        x10_advance(out, row_part);
        words_bytes += 2 * row_part;
        words -= row_part;
    }
}

} // namespace

std::size_t xbm_vector_bytes_taken() {
    std::size_t taken = vector_bytes;
    vector_bytes = 0;
    return taken;
}

void decode_state_init(decode_state* state, bool x10) {
    state->x10 = x10;
    state->learn_wait = 0;
    state->learn_backoff = 1;
    state->layout.length = 0;
}

std::size_t x11_decode_run(decode_state* state, const unsigned char* in, std::size_t size,
                           unsigned char* out, std::size_t wanted, std::size_t room,
                           std::size_t* consumed) {
    pm_simd level = pm_simd_level();
    std::size_t used = 0;
    std::size_t done = 0;
    bool line_start = false;
    while (done < wanted) {
        if (level != pm_simd::none) {
            std::size_t lines = run_lines(state, level, in + used, size - used, out + done,
                                          wanted - done, room - done, line_start);
            used += lines * static_cast<std::size_t>(state->layout.length);
            done += lines * static_cast<std::size_t>(state->layout.bytes);
            if (done == wanted) break;
        }
        std::size_t limit = word_limit(level, in + used, size - used);
        std::size_t step = 0;
        done += x11_decode_words(in + used, size - used, limit, out + done, wanted - done, &step);
        if (step == 0) break;
        used += step;
        line_start = step > limit;
    }
    *consumed = used;
    return done;
}

std::size_t x10_decode_run(decode_state* state, const unsigned char* in, std::size_t size,
                           x10_output* out, std::size_t wanted, std::size_t* consumed) {
    pm_simd level = pm_simd_level();
    std::size_t used = 0;
    std::size_t done = 0;
    bool line_start = false;
    while (done < wanted) {
        if (level != pm_simd::none) {
            // Rows without pad bytes lie end to end in the buffer; with them,
            // lines go through the scratch.
            unsigned char* target = out->pad ? state->scratch : out->next;
            std::size_t room =
                out->pad ? sizeof state->scratch : static_cast<std::size_t>(out->end - out->next);
            std::size_t lines = run_lines(state, level, in + used, size - used, target,
                                          wanted - done, room, line_start);
            std::size_t words = lines * static_cast<std::size_t>(state->layout.bytes) / 2;
            if (out->pad)
                x10_store(out, state->scratch, words);
            else
                x10_skip(out, words);
            used += lines * static_cast<std::size_t>(state->layout.length);
            done += words;
            if (done == wanted) break;
        }
        std::size_t limit = word_limit(level, in + used, size - used);
        std::size_t step = 0;
        done += x10_decode_words(in + used, size - used, limit, out, wanted - done, &step);
        if (step == 0) break;
        used += step;
        line_start = step > limit;
    }
    *consumed = used;
    return done;
}
