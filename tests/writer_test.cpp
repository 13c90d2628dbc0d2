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

TEST(writer, raw_rows_longer_than_the_packing_buffer) {
    int cols = 4096 * 8 + 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(cols), 1);
    std::FILE* out = scratch_file();
    pbm_writepbmrow(out, row.data(), cols, false);
    std::string text = read_back(out);
    std::fclose(out);
    ASSERT_EQ(text.size(), 4097u);
    EXPECT_EQ(text.find_first_not_of('\xff'), 4096u);
    EXPECT_EQ(static_cast<unsigned char>(text.back()), 0xe0);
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

// Every level of vector instructions packs rows and expands bytes exactly as
// the plain way does, for whole vectors and what is left over.  Only an
// element's lowest bit counts, so the elements here carry other bits too.
TEST(writer, every_level_packs_alike) {
    std::mt19937 random(1216);
    for (int cols : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 129, 255, 256, 257, 1000, 4000}) {
        std::vector<unsigned char> row(static_cast<std::size_t>(cols));
        for (unsigned char& element : row) element = static_cast<unsigned char>(random());
        pm_limit_simd(pm_simd::none);
        std::string plain = written_row(cols, row.data(), false);
        for (pm_simd level : simd_levels()) {
            pm_limit_simd(level);
            EXPECT_EQ(written_row(cols, row.data(), false), plain)
                << cols << " " << level_name(level);
        }
        pm_limit_simd(pm_simd_best());
    }
}

TEST(driver, every_level_expands_alike) {
    std::mt19937 random(1217);
    for (int width : {1, 8, 9, 31, 32, 33, 64, 65, 100, 129, 257, 4000}) {
        bytes packed(static_cast<std::size_t>(width + 7) / 8 * 3);
        for (unsigned char& byte : packed) byte = static_cast<unsigned char>(random());
        pm_limit_simd(pm_simd::none);
        std::string plain = convert(width, 3, packed);
        for (pm_simd level : simd_levels()) {
            pm_limit_simd(level);
            EXPECT_EQ(convert(width, 3, packed), plain) << width << " " << level_name(level);
        }
        pm_limit_simd(pm_simd_best());
    }
}

// The row elements themselves are exactly 0 or 1 at every level (the writer,
// which reads only their lowest bit, would not tell).
TEST(driver, every_level_expands_to_exactly_0_and_1) {
    std::mt19937 random(1218);
    bytes packed(96);
    for (unsigned char& byte : packed) byte = static_cast<unsigned char>(random());
    bytes expected;
    for (unsigned char byte : packed)
        for (int bit = 0; bit < 8; ++bit)
            expected.push_back(static_cast<unsigned char>(byte >> bit & 1));
    for (pm_simd level : simd_levels()) {
        bytes row(expected.size(), 0xaa);
        std::size_t done = expand_bytes_at(level, packed.data(), packed.size(), row.data());
        EXPECT_EQ(bytes(row.begin(), row.begin() + static_cast<long>(8 * done)),
                  bytes(expected.begin(), expected.begin() + static_cast<long>(8 * done)))
            << level_name(level);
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
