// Blocks of lines with NEON on 32-bit Arm (ARMv7, the armhf program), in
// the blocks and windows of the 64-bit decoder (decode_lines_neon.cpp),
// with what the 32-bit instructions have: a table lookup gives eight bytes
// from a table of 32 in four registers (vtbl4_u8), loaded dealt out
// (vld4_u8: see dealt_place), and another from the next 32 fills those
// whose index lies there (vtbx4_u8 leaves the others), so two of them look
// eight bytes up in 64.  The shape is checked 16 bytes at a time (each
// byte equal to the learned block's, or a digit position), the last 16
// reaching past the block's end, where every byte counts as a digit
// position, two blocks at a time, which share the loads of the learned
// one.  A window's 64 bytes give the high digits of up to 16 output
// bytes, and the low ones, by such lookups; their values come from a
// 32-byte table by the digit less '0' ('0'-'9' and 'A'-'F' give their value
// plus 16, everything else 0), a byte from '`' on looked up 32 lower, so
// that 'a'-'f' find 'A'-'F'.  The high values shifted in above the low ones
// give the window's bytes.  Every check lowers the bytes of one vector or
// leaves them, and a block is counted only when the least of them is still
// 16 or more.
//
// Every function here is compiled for NEON on its own (target "fpu=neon"),
// so that the rest of the program runs on a processor without it; they are
// called only where the kernel reports NEON.
#include "decode_lines.h"

#include "hex.h"
#include "ostrel.h"

#if PM_NEON32

#include <arm_neon.h>

namespace {

// The first 32 bytes of the digits' table (to 'O'), dealt out.
struct digit_table32 {
    unsigned char value[32];
};

constexpr digit_table32 make_digit_table32() {
    const neon_digit_table table = make_neon_digit_table();
    digit_table32 dealt{};
    for (int p = 0; p < 32; ++p) dealt.value[p] = table.value[dealt_place(p)];
    return dealt;
}

alignas(16) constexpr digit_table32 digit_values = make_digit_table32();

// A 64-byte table in registers: its first 32 bytes and its last 32.
struct table64 {
    uint8x8x4_t low;
    uint8x8x4_t high;
};

// The 64 bytes at `bytes` as a table whose byte dealt_place(p) is byte p
// there: each 32 dealt out over four registers by one load.
__attribute__((target("fpu=neon"))) inline table64 load_table(const unsigned char* bytes) {
    return {vld4_u8(bytes), vld4_u8(bytes + 32)};
}

// The bytes of `table` at 16 indexes; 0 for an index of 64 or more.
__attribute__((target("fpu=neon"))) inline uint8x16_t lookup(const table64& table,
                                                             uint8x16_t index) {
    uint8x16_t upper = vsubq_u8(index, vdupq_n_u8(32)); // past the first 32: wraps around
    uint8x8_t first =
        vtbx4_u8(vtbl4_u8(table.low, vget_low_u8(index)), table.high, vget_low_u8(upper));
    uint8x8_t second =
        vtbx4_u8(vtbl4_u8(table.low, vget_high_u8(index)), table.high, vget_high_u8(upper));
    return vcombine_u8(first, second);
}

// The values of 16 digits plus 16, 0 for a byte that is no hex digit, from
// the first 32 bytes of the digits' table: a byte from '`' (0x60) on is
// looked up 32 lower, so that 'a'-'f' find 'A'-'F', '`' and 'g'-'o' what
// are no digits either, and from 'p' on it lies past the table (as does
// anything below '0').
__attribute__((target("fpu=neon"))) inline uint8x16_t digit_value(const uint8x8x4_t& table,
                                                                  uint8x16_t digits) {
    uint8x16_t index = vsubq_u8(digits, vdupq_n_u8('0'));
    // 0xff * 32 is 0xe0: 32 less.
    index = vmlaq_u8(index, vcgeq_u8(index, vdupq_n_u8(0x30)), vdupq_n_u8(32));
    return vcombine_u8(vtbl4_u8(table, vget_low_u8(index)), vtbl4_u8(table, vget_high_u8(index)));
}

// The output bytes of a window (`index` its dealt index, `window` its first
// byte) stored at `out`, and `least` lowered to each of its digits'
// looked-up values.
__attribute__((target("fpu=neon"))) inline uint8x16_t
decode_window(const unsigned char* index, const unsigned char* window, unsigned char* out,
              const uint8x8x4_t& values, uint8x16_t least) {
    const table64 text = load_table(window);
    uint8x16x2_t at = vld2q_u8(index); // the high digits, and the low ones
    uint8x16_t high = digit_value(values, lookup(text, at.val[0]));
    uint8x16_t low = digit_value(values, lookup(text, at.val[1]));
    least = vminq_u8(least, vminq_u8(high, low));
    // The insert keeps the low value's four bits and drops both +16s.
    vst1q_u8(out, vsliq_n_u8(low, high, 4));
    return least;
}

// Whether every byte of `least` is 16 or more.
__attribute__((target("fpu=neon"))) inline bool all_passed(uint8x16_t least) {
    uint8x8_t below = vclt_u8(vmin_u8(vget_low_u8(least), vget_high_u8(least)), vdup_n_u8(16));
    return vget_lane_u64(vreinterpret_u64_u8(below), 0) == 0;
}

// What decode_blocks takes a block with.
struct block_view {
    const line_layout* layout;
    const unsigned char* learned; // layout->text
    const unsigned char* digit;   // layout->digit
    std::size_t length;
    std::size_t bytes;
    std::size_t shape_bytes; // the shape's 16-byte registers, in bytes
    int windows;
    window_places places;
    uint8x8x4_t values;
};

// A block's windows decoded one after the other (decode_window), and
// `least` lowered by each.
__attribute__((target("fpu=neon"))) inline uint8x16_t decode_windows(const block_view& view,
                                                                     const unsigned char* in,
                                                                     unsigned char* out,
                                                                     uint8x16_t least) {
    for (int g = 0; g < view.windows; ++g) {
        least = decode_window(view.layout->window_index_dealt[g], in + view.places.at[g],
                              out + view.places.out[g], view.values, least);
    }
    return least;
}

// Checks and decodes `count` blocks (1 or 2) one after the other at `in`,
// their output at `out`; returns how many of them, from the first, passed.
// Two blocks share their loads of the learned block; each has a verdict of
// its own.  The second block's windows come after the first's: the bytes a
// window stores past its own are the next window's, or the next block's.
template <int count>
__attribute__((target("fpu=neon"))) inline std::size_t
take_blocks(const block_view& view, const unsigned char* in, unsigned char* out) {
    // The shape, 16 bytes at a time; past the block's end, every byte
    // counts as a digit position.
    uint8x16_t first = vdupq_n_u8(0xff);
    uint8x16_t second = first;
    const unsigned char* text = in;
    const unsigned char* next_text = count == 2 ? in + view.length : in;
    const unsigned char* learned = view.learned;
    const unsigned char* digit = view.digit;
    for (const unsigned char* end = learned + view.shape_bytes; learned != end;) {
        uint8x16_t learned16 = vld1q_u8(learned);
        uint8x16_t digit16 = vld1q_u8(digit);
        first = vminq_u8(first, vorrq_u8(vceqq_u8(vld1q_u8(text), learned16), digit16));
        if (count == 2)
            second = vminq_u8(second, vorrq_u8(vceqq_u8(vld1q_u8(next_text), learned16), digit16));
        text += 16;
        next_text += 16;
        learned += 16;
        digit += 16;
    }
    if (!all_passed(decode_windows(view, in, out, first))) return 0;
    if (count == 1) return 1;
    return all_passed(decode_windows(view, in + view.length, out + view.bytes, second)) ? 2 : 1;
}

// Blocks of `windows` windows (0: as many as the layout has), two at a
// time.  The learned block and its digit positions come as arguments of
// their own (not inlined), so that the compiler sees pointers to move on
// with their loads, not one layout with two offsets.
template <int windows>
__attribute__((target("fpu=neon"), noinline)) std::size_t
decode_blocks(const line_layout* layout, const unsigned char* learned, const unsigned char* digit,
              const unsigned char* in, std::size_t size, unsigned char* out,
              std::size_t max_blocks) {
    block_view view;
    view.layout = layout;
    view.learned = learned;
    view.digit = digit;
    view.length = static_cast<std::size_t>(layout->length);
    view.bytes = static_cast<std::size_t>(layout->bytes);
    view.shape_bytes = (view.length + 15) / 16 * 16;
    view.windows = windows != 0 ? windows : layout->windows;
    copy_window_places(layout, view.windows, &view.places);
    view.values = vld4_u8(digit_values.value);
    const std::size_t most = blocks_within(view.length, size, max_blocks);
    std::size_t blocks = 0;
    for (; blocks + 2 <= most; blocks += 2) {
        std::size_t passed = take_blocks<2>(view, in, out);
        if (passed < 2) return blocks + passed;
        in += 2 * view.length;
        out += 2 * view.bytes;
    }
    if (blocks < most) blocks += take_blocks<1>(view, in, out);
    return blocks;
}

} // namespace

__attribute__((target("fpu=neon"))) std::size_t
decode_lines_neon(const line_layout* layout, const unsigned char* in, std::size_t size,
                  unsigned char* out, std::size_t max_lines) {
    // Every common writer's lines come in blocks of three or four windows.
    if (layout->windows == 4)
        return decode_blocks<4>(layout, layout->text, layout->digit, in, size, out, max_lines);
    if (layout->windows == 3)
        return decode_blocks<3>(layout, layout->text, layout->digit, in, size, out, max_lines);
    return decode_blocks<0>(layout, layout->text, layout->digit, in, size, out, max_lines);
}

#endif
