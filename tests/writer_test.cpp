// Row expansion and the PBM writer, run in-process into a temporary file.
#include "driver.h"
#include "expand.h"
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

std::string read_back(std::FILE* stream) {
    std::string text;
    std::rewind(stream);
    for (int c; (c = std::getc(stream)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

// Writes a packed bitmap through the driver and returns the PBM bytes.
std::string convert(int width, int height, const bytes& packed) {
    std::FILE* out = scratch_file();
    write_packed_bitmap(out, width, height, packed.data());
    std::string text = read_back(out);
    std::fclose(out);
    return text;
}

// One row as the PBM writer writes it, plain or raw.
std::string written_row(int cols, const unsigned char* row, bool plain) {
    std::FILE* out = scratch_file();
    pbm_writepbmrow(out, row, cols, plain);
    std::string text = read_back(out);
    std::fclose(out);
    return text;
}

// A raw row packed here a bit at a time: the lowest bit of each element,
// leftmost in the top bit, pad bits 0.
std::string raw_row(const unsigned char* row, int cols) {
    std::string packed(static_cast<std::size_t>(cols + 7) / 8, '\0');
    for (int i = 0; i < cols; ++i) {
        if ((row[i] & 1) != 0)
            packed[static_cast<std::size_t>(i / 8)] |= static_cast<char>(0x80 >> (i % 8));
    }
    return packed;
}

// Every width up to past where the vector paths of every level take their
// last turn: loops of their widest blocks run none to several times, and
// every number of groups or bytes is left after them.  With 64 elements
// for the widest of any (AVX-512), this holds every width modulo 64 too.
std::vector<int> widths_past_every_turn() {
    std::vector<int> widths;
    for (int width = 1; width <= 1100; ++width) widths.push_back(width);
    widths.push_back(4000);
    return widths;
}

// The first of `widths` whose bytes, each `bytes_of(width)` long and laid
// one after another, differ between `text` and `expected`; 0 when they are
// the same.
template <typename Bytes>
int first_width_differing(const std::string& text, const std::string& expected,
                          const std::vector<int>& widths, Bytes bytes_of) {
    if (text == expected) return 0;
    std::size_t at = 0;
    for (int width : widths) {
        at += bytes_of(width);
        if (text.compare(0, at, expected, 0, at) != 0) return width;
    }
    return -1; // the same up to the end of the widths, longer or shorter after
}

TEST(driver, least_significant_bit_is_leftmost) {
    // 0x01: black then seven white; 0x80: seven white then black.
    EXPECT_EQ(convert(8, 2, {0x01, 0x80}), std::string("P4\n8 2\n\x80\x01", 9));
}

TEST(driver, nine_pixel_rows_take_two_bytes_and_hide_spare_bits) {
    // The second byte's bit 0 is the ninth pixel; its bits 1 to 7 do not
    // show, and the raw row's pad bits are 0.
    EXPECT_EQ(convert(9, 2, {0x00, 0xff, 0xff, 0xfe}),
              std::string("P4\n9 2\n\x00\x80\xff\x00", 11));
}

TEST(driver, empty_images_write_the_header_only) {
    EXPECT_EQ(convert(8, 0, {}), "P4\n8 0\n");
    EXPECT_EQ(convert(0, INT_MAX, {}), std::string("P4\n0 ") + std::to_string(INT_MAX) + "\n");
}

TEST(writer, plain_rows_keep_lines_to_70_characters) {
    std::vector<unsigned char> row(150);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = i % 3 == 0 ? 1 : 0;
    std::string text = written_row(150, row.data(), true);
    std::string expected;
    for (std::size_t i = 0; i < row.size(); ++i) {
        expected += row[i] != 0 ? '1' : '0';
        if (i % 70 == 69 || i + 1 == row.size()) expected += '\n';
    }
    EXPECT_EQ(text, expected);
}

// A row longer than the buffer the writer packs into goes a chunk at a time;
// its last group, not a whole one here, goes with the last chunk.
TEST(writer, raw_rows_longer_than_the_packing_buffer) {
    std::mt19937 random(1215);
    int cols = 4096 * 8 * 2 + 8 * 5 + 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(cols));
    for (unsigned char& element : row) element = static_cast<unsigned char>(random());
    for (pm_simd level : simd_levels()) {
        pm_limit_simd(level);
        EXPECT_EQ(written_row(cols, row.data(), false), raw_row(row.data(), cols))
            << level_name(level);
    }
    pm_limit_simd(pm_simd_best());
}

// The program finds the level the processor has, as the system running
// the tests reports it (passed in XBM2PBM_EXPECTED_SIMD where it is known):
// a detection gone wrong would otherwise pass every other test at a lower
// level.
TEST(simd, best_level_is_the_processor_s) {
    const char* expected = std::getenv("XBM2PBM_EXPECTED_SIMD");
    if (expected == nullptr) GTEST_SKIP() << "the processor's level is not known here";
    EXPECT_STREQ(level_name(pm_simd_best()), expected);
}

// The levels of the processor's family that it lacks are tried by no test
// here: that shows as this test skipped, naming them, never as a silent pass.
TEST(simd, levels_not_tried_here) {
    std::string missing;
#if defined(__x86_64__) || defined(__i386__)
    for (pm_simd level : {pm_simd::sse2, pm_simd::ssse3, pm_simd::avx2, pm_simd::avx512}) {
        if (!pm_simd_runs(level)) missing += std::string(" ") + level_name(level);
    }
#elif PM_NEON32
    if (!pm_simd_runs(pm_simd::neon)) missing += std::string(" ") + level_name(pm_simd::neon);
#endif
    if (!missing.empty()) GTEST_SKIP() << "not tried, the processor lacks them:" << missing;
}

// Every level of vector instructions packs rows exactly, for whole vectors
// and what is left over.  Only an element's lowest bit counts, so the
// elements here carry other bits too.  The rows go one after another into
// one stream at each level; each has a buffer of its own size, so that a
// read past its end is a read past the buffer.
TEST(writer, every_level_packs_alike) {
    std::mt19937 random(1216);
    const std::vector<int> widths = widths_past_every_turn();
    std::vector<bytes> rows;
    std::string expected;
    for (int width : widths) {
        rows.emplace_back(static_cast<std::size_t>(width));
        for (unsigned char& element : rows.back()) element = static_cast<unsigned char>(random());
        expected += raw_row(rows.back().data(), width);
    }
    for (pm_simd level : simd_levels()) {
        pm_limit_simd(level);
        std::FILE* out = scratch_file();
        for (std::size_t i = 0; i < widths.size(); ++i)
            pbm_writepbmrow(out, rows[i].data(), widths[i], false);
        std::string text = read_back(out);
        std::fclose(out);
        EXPECT_EQ(first_width_differing(
                      text, expected, widths,
                      [](int width) { return static_cast<std::size_t>(width + 7) / 8; }),
                  0)
            << level_name(level);
    }
    pm_limit_simd(pm_simd_best());
}

// Every level expands packed rows exactly, as the PBM rows they give show:
// images of every width, one after another in one stream at each level,
// each image's bytes in a buffer of their own size.
TEST(driver, every_level_expands_alike) {
    std::mt19937 random(1217);
    const std::vector<int> widths = widths_past_every_turn();
    constexpr int height = 2;
    std::vector<bytes> images;
    for (int width : widths) {
        images.emplace_back(static_cast<std::size_t>(width + 7) / 8 * height);
        for (unsigned char& byte : images.back()) byte = static_cast<unsigned char>(random());
    }
    auto header = [](int width) {
        return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    };
    auto image_bytes = [&](int width) {
        return header(width).size() + static_cast<std::size_t>(width + 7) / 8 * height;
    };
    std::string expected;
    for (std::size_t w = 0; w < widths.size(); ++w) {
        const int width = widths[w];
        expected += header(width);
        const unsigned char* data = images[w].data();
        const auto row_bytes = static_cast<std::size_t>(width + 7) / 8;
        std::vector<unsigned char> row(static_cast<std::size_t>(width));
        for (std::size_t r = 0; r < height; ++r) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<unsigned char>(data[r * row_bytes + i / 8] >> (i % 8) & 1);
            expected += raw_row(row.data(), width);
        }
    }
    for (pm_simd level : simd_levels()) {
        pm_limit_simd(level);
        std::FILE* out = scratch_file();
        for (std::size_t w = 0; w < widths.size(); ++w)
            write_packed_bitmap(out, widths[w], height, images[w].data());
        std::string text = read_back(out);
        std::fclose(out);
        EXPECT_EQ(first_width_differing(text, expected, widths, image_bytes), 0)
            << level_name(level);
    }
    pm_limit_simd(pm_simd_best());
}

// The row elements themselves are exactly 0 or 1 at every level (the writer,
// which reads only their lowest bit, would not tell), for every number of
// bytes up to past the vector paths' last turns; nothing past the elements
// of the bytes expanded is written.
TEST(driver, every_level_expands_to_exactly_0_and_1) {
    std::mt19937 random(1218);
    bytes packed(140);
    for (unsigned char& byte : packed) byte = static_cast<unsigned char>(random());
    constexpr unsigned char untouched = 0xaa;
    for (pm_simd level : simd_levels()) {
        for (std::size_t count = 0; count <= packed.size(); ++count) {
            // The bytes end where the vector holding them does, so that a
            // read past them is a read past it.
            bytes these(packed.begin(), packed.begin() + static_cast<long>(count));
            bytes row(8 * count + 64, untouched);
            std::size_t done = expand_bytes_at(level, these.data(), count, row.data());
            ASSERT_LE(done, count) << level_name(level);
            bytes expected(row.size(), untouched);
            for (std::size_t i = 0; i < 8 * done; ++i) expected[i] = these[i / 8] >> (i % 8) & 1;
            EXPECT_EQ(row, expected) << count << " bytes at " << level_name(level);
        }
    }
}

TEST(allocrow, empty_row_is_usable_and_overflow_is_out_of_memory) {
    void* row = pm_allocrow(0, 1);
    EXPECT_NE(row, nullptr);
    pm_freerow(row);

    pm_set_exit_hook(throw_run_ended);
    try {
        pm_allocrow(INT_MAX, INT_MAX);
        ADD_FAILURE() << "an overflowing size was allocated";
    } catch (const run_ended& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.message, "out of memory");
    }
    pm_set_exit_hook(nullptr);
}

} // namespace
