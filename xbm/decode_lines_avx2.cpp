// Blocks of lines with AVX2.  The shape is checked 32 bytes at a time: each
// byte that is not a digit position must equal the learned block's (the
// input XOR-ed with it, masked to those bytes, must be zero).  The digits
// are gathered two lanes at a time, each 128-bit half from its own 16-byte
// loads, by byte shuffles that put each output byte's two digits side by
// side, high digit first.  Each gathered digit is checked exactly with two
// table lookups by its nibbles: the high nibble's entry names its class (3:
// decimal digits; 4 and 6: letters; any other nibble a class of its own
// that nothing allows), and the low nibble's the classes it may belong to
// ('0'-'9': 0-9; 'A'-'F' and 'a'-'f': 1-6), so that the class the low
// nibble does not allow is left as a fault (':', '@', 'G', 0x10-0x19,
// anything with the top bit set, ...).  Its value is the low nibble, plus 9
// for a letter.  A multiply-add joins each pair into a 16-bit high * 16 +
// low, and a pack with unsigned saturation turns those into bytes.  Every
// check ORs its faults into one vector, and a block is counted only when
// that is all zero.
//
// The common writers' lines, one or two to a block, are blocks of three
// 32-byte chunks or five, and one to three pairs of lanes: for them the
// learned text, and where the loads start, are held in registers through
// the loop.
#include "decode_lines.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) __m256i load256(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) __m128i load128(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Nonzero in each byte of the 32 at `in` that is not a digit position and
// differs from the learned `text`; `fixed` is 0xff at the bytes that are
// not digit positions.
__attribute__((target("avx2"))) inline __m256i chunk_faults(__m256i text, __m256i fixed,
                                                            const unsigned char* in) {
    return _mm256_and_si256(_mm256_xor_si256(load256(in), text), fixed);
}

// The faults of the learned block's chunk at `offset`, read from the layout.
__attribute__((target("avx2"))) inline __m256i faults_at(const line_layout* layout,
                                                         const unsigned char* in,
                                                         std::size_t offset) {
    return chunk_faults(load256(layout->text + offset), load256(layout->fixed + offset),
                        in + offset);
}

// The faults of the block's chunks at 0, 32, ... below `last_chunk` (at
// most seven, in one straight run entered at their number) and of the last
// chunk, which ends with the block.
static_assert((block_max - 32 + 31) / 32 <= 7, "the run of chunk checks covers a block");
__attribute__((target("avx2"))) inline __m256i block_faults(const line_layout* layout,
                                                            const unsigned char* in,
                                                            std::size_t chunks,
                                                            std::size_t last_chunk) {
    __m256i faults = faults_at(layout, in, last_chunk);
    // clang-format off
    switch (chunks) {
    case 7: faults = _mm256_or_si256(faults, faults_at(layout, in, 192)); [[fallthrough]];
    case 6: faults = _mm256_or_si256(faults, faults_at(layout, in, 160)); [[fallthrough]];
    case 5: faults = _mm256_or_si256(faults, faults_at(layout, in, 128)); [[fallthrough]];
    case 4: faults = _mm256_or_si256(faults, faults_at(layout, in, 96)); [[fallthrough]];
    case 3: faults = _mm256_or_si256(faults, faults_at(layout, in, 64)); [[fallthrough]];
    case 2: faults = _mm256_or_si256(faults, faults_at(layout, in, 32)); [[fallthrough]];
    case 1: faults = _mm256_or_si256(faults, faults_at(layout, in, 0)); [[fallthrough]];
    default: break;
    }
    // clang-format on
    return faults;
}

// Two 16-byte loads, at `low` and `high`, side by side.
__attribute__((target("avx2"))) inline __m256i load_two(const unsigned char* low,
                                                        const unsigned char* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load128(low)), load128(high), 1);
}

// The 16-bit words high * 16 + low of two lanes' gathered pairs of digits;
// a nonzero byte is OR-ed into *faults for each that is no hex digit.
__attribute__((target("avx2"))) inline __m256i pair_words(__m256i digits, __m256i* faults) {
    // Per high nibble its class (0x80: one nothing allows), per low nibble
    // the classes it allows: 1 for '0'-'9', 2 for the letters.
    const __m256i high_class = _mm256_setr_epi8(
        -128, -128, -128, 1, 2, -128, 2, -128, -128, -128, -128, -128, -128, -128, -128, -128, //
        -128, -128, -128, 1, 2, -128, 2, -128, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m256i low_allows = _mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, //
                                                1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    const __m256i letter_add = _mm256_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                                0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i high_low = _mm256_set1_epi16(0x0110); // bytes 16, 1
    __m256i low = _mm256_and_si256(digits, nibble);
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(digits, 4), nibble);
    *faults = _mm256_or_si256(*faults, _mm256_andnot_si256(_mm256_shuffle_epi8(low_allows, low),
                                                           _mm256_shuffle_epi8(high_class, high)));
    __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(letter_add, high));
    return _mm256_maddubs_epi16(values, high_low);
}

// One pair's sixteen bytes (eight of each lane, the second lane's after the
// first's), stored at `out`.
__attribute__((target("avx2"))) inline void store_pair(__m256i words, unsigned char* out) {
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

// Two pairs' thirty-two bytes, stored at `out`.
__attribute__((target("avx2"))) inline void store_two_pairs(__m256i first, __m256i second,
                                                            unsigned char* out) {
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

// Blocks of `chunks` 32-byte chunks (the last one ending with the block)
// and `pairs` pairs of lanes of `loads` loads each, the shapes of the
// common writers' lines, one or two to a block: the learned text, the
// shuffles and where the loads start are read once, and held in registers
// as far as they go.
template <std::size_t chunks, std::size_t pairs, std::size_t loads>
__attribute__((target("avx2"))) std::size_t decode_held(const line_layout* layout,
                                                        const unsigned char* in, std::size_t size,
                                                        unsigned char* out,
                                                        std::size_t max_blocks) {
    static_assert(pairs >= 1 && pairs <= 3, "one to three pairs a block");
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    std::size_t chunk_at[chunks];
    __m256i text[chunks];
    __m256i fixed[chunks];
    for (std::size_t c = 0; c < chunks; ++c) {
        chunk_at[c] = c + 1 < chunks ? 32 * c : length - 32;
        text[c] = load256(layout->text + chunk_at[c]);
        fixed[c] = load256(layout->fixed + chunk_at[c]);
    }
    std::size_t low_at[pairs][loads];
    std::size_t high_at[pairs][loads];
    __m256i shuffle[pairs][loads];
    for (std::size_t p = 0; p < pairs; ++p) {
        for (std::size_t load = 0; load < loads; ++load) {
            low_at[p][load] = layout->lane_load[2 * p][load];
            high_at[p][load] = layout->lane_load[2 * p + 1][load];
            shuffle[p][load] = load256(layout->lane_shuffle[load][2 * p]);
        }
    }
    const std::size_t blocks = blocks_within(length, size, max_blocks);
    const unsigned char* const end = in + blocks * length;
    for (const unsigned char* block = in; block != end; block += length) {
        __m256i faults = chunk_faults(text[0], fixed[0], block);
        for (std::size_t c = 1; c < chunks; ++c)
            faults = _mm256_or_si256(faults, chunk_faults(text[c], fixed[c], block + chunk_at[c]));
        __m256i words[pairs];
        for (std::size_t p = 0; p < pairs; ++p) {
            __m256i digits = _mm256_shuffle_epi8(
                load_two(block + low_at[p][0], block + high_at[p][0]), shuffle[p][0]);
            for (std::size_t load = 1; load < loads; ++load)
                digits = _mm256_or_si256(
                    digits, _mm256_shuffle_epi8(
                                load_two(block + low_at[p][load], block + high_at[p][load]),
                                shuffle[p][load]));
            words[p] = pair_words(digits, &faults);
        }
        for (std::size_t p = 0; p < pairs; p += 2) {
            if (p + 1 < pairs)
                store_two_pairs(words[p], words[p + 1], out + 16 * p);
            else
                store_pair(words[p], out + 16 * p);
        }
        if (_mm256_testz_si256(faults, faults) == 0)
            return static_cast<std::size_t>(block - in) / length;
        out += bytes;
    }
    return blocks;
}

// decode_held for the layout's two or three loads a lane.
template <std::size_t chunks, std::size_t pairs>
__attribute__((target("avx2"))) std::size_t
decode_held_loads(const line_layout* layout, const unsigned char* in, std::size_t size,
                  unsigned char* out, std::size_t max_blocks) {
    return layout->lane_loads == 2 ? decode_held<chunks, pairs, 2>(layout, in, size, out, max_blocks)
                                   : decode_held<chunks, pairs, 3>(layout, in, size, out, max_blocks);
}

// Blocks of any shape, with `loads` loads a lane, the rest read from the
// layout.
template <std::size_t loads>
__attribute__((target("avx2"))) std::size_t decode_any_blocks(const line_layout* layout,
                                                              const unsigned char* in,
                                                              std::size_t size, unsigned char* out,
                                                              std::size_t max_blocks) {
    const auto length = static_cast<std::size_t>(layout->length);
    const auto bytes = static_cast<std::size_t>(layout->bytes);
    const int lanes = layout->lanes;
    const std::size_t last_chunk = length - 32;
    const std::size_t chunks = (last_chunk + 31) / 32;
    const std::size_t blocks = blocks_within(length, size, max_blocks);
    const unsigned char* const end = in + blocks * length;
    for (const unsigned char* block = in; block != end; block += length) {
        __m256i faults = block_faults(layout, block, chunks, last_chunk);
        for (int lane = 0; lane < lanes; lane += 2) {
            const std::uint8_t* low_at = layout->lane_load[lane];
            const std::uint8_t* high_at = layout->lane_load[lane + 1];
            __m256i digits = _mm256_shuffle_epi8(load_two(block + low_at[0], block + high_at[0]),
                                                 load256(layout->lane_shuffle[0][lane]));
            for (std::size_t load = 1; load < loads; ++load)
                digits = _mm256_or_si256(
                    digits, _mm256_shuffle_epi8(load_two(block + low_at[load], block + high_at[load]),
                                                load256(layout->lane_shuffle[load][lane])));
            store_pair(pair_words(digits, &faults), out + 8 * static_cast<std::size_t>(lane));
        }
        if (_mm256_testz_si256(faults, faults) == 0)
            return static_cast<std::size_t>(block - in) / length;
        out += bytes;
    }
    return blocks;
}

} // namespace

__attribute__((target("avx2"))) std::size_t decode_lines_avx2(const line_layout* layout,
                                                              const unsigned char* in,
                                                              std::size_t size, unsigned char* out,
                                                              std::size_t max_lines) {
    if (avx2_holds_in_registers(layout->length, layout->lanes, layout->lane_loads)) {
        int pairs = (layout->lanes + 1) / 2;
        if (layout->length <= 96)
            return pairs == 1 ? decode_held_loads<3, 1>(layout, in, size, out, max_lines)
                              : decode_held_loads<3, 2>(layout, in, size, out, max_lines);
        return pairs == 2 ? decode_held_loads<5, 2>(layout, in, size, out, max_lines)
                          : decode_held_loads<5, 3>(layout, in, size, out, max_lines);
    }
    static_assert(lane_loads_max == 6, "a decoder for each count of loads");
    switch (layout->lane_loads) {
    case 2:
        return decode_any_blocks<2>(layout, in, size, out, max_lines);
    case 3:
        return decode_any_blocks<3>(layout, in, size, out, max_lines);
    case 4:
        return decode_any_blocks<4>(layout, in, size, out, max_lines);
    case 5:
        return decode_any_blocks<5>(layout, in, size, out, max_lines);
    default:
        return decode_any_blocks<6>(layout, in, size, out, max_lines);
    }
}

#else

std::size_t decode_lines_avx2(const line_layout*, const unsigned char*, std::size_t, unsigned char*,
                              std::size_t) {
    return 0;
}

#endif
