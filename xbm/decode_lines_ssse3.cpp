// Blocks of lines with SSSE3: the AVX2 way on 128-bit vectors, lanes taken
// two at a time.  The shape is checked 16 bytes at a time, the chunks of a
// block in one straight run: each byte that is not a digit position must
// equal the learned block's (the input XOR-ed with it, masked to those
// bytes, must be zero).  Each lane's digits are gathered from its 16-byte
// loads by byte shuffles that put each output byte's two digits side by
// side, high digit first.  Each gathered digit is checked exactly with two
// table lookups by its nibbles: the high nibble's entry names its class
// (0x10: decimal digits; 0x20: letters; 0x80: any other nibble, a class
// nothing allows) and, below it, what a letter adds to its low nibble (9);
// the low nibble's entry the classes it may belong to ('0'-'9': 0-9;
// 'A'-'F' and 'a'-'f': 1-6), so that the class it does not allow is left
// as a fault (':', '@', 'G', 0x10-0x19, anything with the top bit set,
// ...).  A multiply-add joins each pair into a 16-bit high * 16 + low, and
// a pack with unsigned saturation turns two lanes' words into their sixteen
// bytes.  Every check ORs its faults into one vector, and a block is
// counted only when that is all zero.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <tmmintrin.h>

namespace {

__attribute__((target("ssse3"))) __m128i load128(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The layout's own vectors are aligned, so that they fold into the
// instructions that use them.
__attribute__((target("ssse3"))) __m128i load_aligned(const unsigned char* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// Nonzero in each byte of the chunk at `at` (a multiple of 16) that is not a
// digit position and differs from the learned block's.
__attribute__((target("ssse3"))) __m128i chunk_faults(const line_layout* layout,
                                                      const unsigned char* block, std::size_t at) {
    return _mm_and_si128(_mm_xor_si128(load128(block + at), load_aligned(layout->text + at)),
                         load_aligned(layout->fixed + at));
}

// The faults of the block's chunks at 0, 16, ... (at most 15, in one
// straight run entered at their number) and of the last chunk, which ends
// with the block.
static_assert((block_max - 16 + 15) / 16 <= 15, "the run of chunk checks covers a block");
__attribute__((target("ssse3"), always_inline)) inline __m128i block_faults(const line_layout* layout,
                                                      const unsigned char* block,
                                                      std::size_t chunks, std::size_t last_chunk) {
    __m128i faults =
        _mm_and_si128(_mm_xor_si128(load128(block + last_chunk), load128(layout->text + last_chunk)),
                      load128(layout->fixed + last_chunk));
    // clang-format off
    switch (chunks) {
    case 15: faults = _mm_or_si128(faults, chunk_faults(layout, block, 224)); [[fallthrough]];
    case 14: faults = _mm_or_si128(faults, chunk_faults(layout, block, 208)); [[fallthrough]];
    case 13: faults = _mm_or_si128(faults, chunk_faults(layout, block, 192)); [[fallthrough]];
    case 12: faults = _mm_or_si128(faults, chunk_faults(layout, block, 176)); [[fallthrough]];
    case 11: faults = _mm_or_si128(faults, chunk_faults(layout, block, 160)); [[fallthrough]];
    case 10: faults = _mm_or_si128(faults, chunk_faults(layout, block, 144)); [[fallthrough]];
    case 9: faults = _mm_or_si128(faults, chunk_faults(layout, block, 128)); [[fallthrough]];
    case 8: faults = _mm_or_si128(faults, chunk_faults(layout, block, 112)); [[fallthrough]];
    case 7: faults = _mm_or_si128(faults, chunk_faults(layout, block, 96)); [[fallthrough]];
    case 6: faults = _mm_or_si128(faults, chunk_faults(layout, block, 80)); [[fallthrough]];
    case 5: faults = _mm_or_si128(faults, chunk_faults(layout, block, 64)); [[fallthrough]];
    case 4: faults = _mm_or_si128(faults, chunk_faults(layout, block, 48)); [[fallthrough]];
    case 3: faults = _mm_or_si128(faults, chunk_faults(layout, block, 32)); [[fallthrough]];
    case 2: faults = _mm_or_si128(faults, chunk_faults(layout, block, 16)); [[fallthrough]];
    case 1: faults = _mm_or_si128(faults, chunk_faults(layout, block, 0)); [[fallthrough]];
    default: break;
    }
    // clang-format on
    return faults;
}

// Where one lane's loads start, and their shuffles.
template <std::size_t loads> struct lane_gather {
    std::size_t at[loads];
    __m128i shuffle[loads];
};

template <std::size_t loads>
__attribute__((target("ssse3"))) lane_gather<loads> lane_gather_of(const line_layout* layout,
                                                                   int lane) {
    lane_gather<loads> gather{};
    for (std::size_t load = 0; load < loads; ++load) {
        gather.at[load] = layout->lane_load[lane][load];
        gather.shuffle[load] = load_aligned(layout->lane_shuffle[load][lane]);
    }
    return gather;
}

// The 16-bit words high * 16 + low of a lane's pairs of digits; a nonzero
// byte is OR-ed into *faults for each digit that is no hex digit.
template <std::size_t loads>
__attribute__((target("ssse3"))) __m128i lane_words(const lane_gather<loads>& gather,
                                                    const unsigned char* block, __m128i* faults) {
    const __m128i low_allows = _mm_setr_epi8(0x1f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x1f, 0x1f,
                                             0x1f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f);
    const __m128i high_class = _mm_setr_epi8(-128, -128, -128, 0x10, 0x29, -128, 0x29, -128, -128,
                                             -128, -128, -128, -128, -128, -128, -128);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i high_low = _mm_set1_epi16(0x0110); // bytes 16, 1
    __m128i digits = _mm_shuffle_epi8(load128(block + gather.at[0]), gather.shuffle[0]);
    for (std::size_t load = 1; load < loads; ++load)
        digits = _mm_or_si128(
            digits, _mm_shuffle_epi8(load128(block + gather.at[load]), gather.shuffle[load]));
    __m128i low = _mm_and_si128(digits, nibble);
    __m128i high = _mm_shuffle_epi8(high_class, _mm_and_si128(_mm_srli_epi16(digits, 4), nibble));
    *faults = _mm_or_si128(*faults, _mm_andnot_si128(_mm_shuffle_epi8(low_allows, low), high));
    __m128i values = _mm_add_epi8(low, _mm_and_si128(high, nibble));
    return _mm_maddubs_epi16(values, high_low);
}

// `loads`: loads a lane takes; `one_pair`: whether a block has at most two
// lanes (the common case: their gathers are then kept at hand);
// `known_chunks`: the chunks at 0, 16, ... before the last one, when known
// here (the common writers' lines: four), 0 when the layout says.
template <std::size_t loads, bool one_pair, std::size_t known_chunks>
__attribute__((target("ssse3"))) std::size_t
decode_blocks(const line_layout* layout, const unsigned char* in, std::size_t size,
              unsigned char* out, std::size_t max_blocks) {
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int lanes = one_pair ? 2 : layout->lanes;
    const std::size_t last_chunk = length - 16;
    const std::size_t chunks = (last_chunk + 15) / 16;
    const __m128i last_text = load128(layout->text + last_chunk);
    const __m128i last_fixed = load128(layout->fixed + last_chunk);
    const lane_gather<loads> first_pair[2] = {lane_gather_of<loads>(layout, 0),
                                              lane_gather_of<loads>(layout, 1)};
    const std::size_t blocks = blocks_within(length, size, max_blocks);
    const unsigned char* const end = in + blocks * length;
    for (const unsigned char* block = in; block != end; block += length) {
        __m128i faults;
        if (known_chunks != 0) {
            faults = _mm_and_si128(_mm_xor_si128(load128(block + last_chunk), last_text),
                                   last_fixed);
            for (std::size_t c = 0; c < known_chunks; ++c)
                faults = _mm_or_si128(faults, chunk_faults(layout, block, 16 * c));
        } else {
            faults = block_faults(layout, block, chunks, last_chunk);
        }
        for (int lane = 0; lane < lanes; lane += 2) {
            __m128i first =
                one_pair ? lane_words<loads>(first_pair[0], block, &faults)
                         : lane_words<loads>(lane_gather_of<loads>(layout, lane), block, &faults);
            __m128i second = one_pair ? lane_words<loads>(first_pair[1], block, &faults)
                                      : lane_words<loads>(lane_gather_of<loads>(layout, lane + 1),
                                                          block, &faults);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * static_cast<std::size_t>(lane)),
                             _mm_packus_epi16(first, second));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) != 0xffff)
            return static_cast<std::size_t>(block - in) / length;
        out += bytes;
    }
    return blocks;
}

// The decoder for `loads` loads a lane.
template <std::size_t loads>
__attribute__((target("ssse3"))) std::size_t
decode_with_loads(const line_layout* layout, const unsigned char* in, std::size_t size,
                  unsigned char* out, std::size_t max_lines) {
    if (layout->lanes > 2) return decode_blocks<loads, false, 0>(layout, in, size, out, max_lines);
    if (layout->length > 64 && layout->length <= 80) // the common writers' lines
        return decode_blocks<loads, true, 4>(layout, in, size, out, max_lines);
    return decode_blocks<loads, true, 0>(layout, in, size, out, max_lines);
}

} // namespace

__attribute__((target("ssse3"))) std::size_t
decode_lines_ssse3(const line_layout* layout, const unsigned char* in, std::size_t size,
                   unsigned char* out, std::size_t max_lines) {
    static_assert(lane_loads_max == 6, "a decoder for each count of loads");
    switch (layout->lane_loads) {
    case 2:
        return decode_with_loads<2>(layout, in, size, out, max_lines);
    case 3:
        return decode_with_loads<3>(layout, in, size, out, max_lines);
    case 4:
        return decode_with_loads<4>(layout, in, size, out, max_lines);
    case 5:
        return decode_with_loads<5>(layout, in, size, out, max_lines);
    default:
        return decode_with_loads<6>(layout, in, size, out, max_lines);
    }
}

#else

std::size_t decode_lines_ssse3(const line_layout*, const unsigned char*, std::size_t,
                               unsigned char*, std::size_t) {
    return 0;
}

#endif
