// The X bitmap reader, run in-process on text fixtures.
#include "driver.h"
#include "pipes.h"
#include "support.h"
#include "xbm.h"
#include "xbm_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The text as a stream to read, again and again.
std::FILE* stream_of(const std::string& text) {
    std::FILE* stream = scratch_file();
    EXPECT_NE(stream, nullptr);
    std::fwrite(text.data(), 1, text.size(), stream);
    return stream;
}

xbm_reading read_again(std::FILE* stream) {
    std::rewind(stream);
    xbm_reading result = read_whole_stream(stream);
    if (!result.message.empty()) {
        EXPECT_EQ(result.status, 1);
    }
    return result;
}

xbm_reading read_xbm(const std::string& text) {
    std::FILE* stream = stream_of(text);
    xbm_reading result = read_again(stream);
    std::fclose(stream);
    return result;
}

std::string slurp_file(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            text.append(block, got);
        std::fclose(file);
    }
    return text;
}

// The PBM image the driver writes for what was read.
std::string pbm_of(const xbm_reading& image) {
    std::FILE* out = scratch_file();
    write_packed_bitmap(out, image.width, image.height, image.data.data());
    std::string text;
    std::rewind(out);
    for (int c; (c = std::getc(out)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(out);
    return text;
}

std::string header(const std::string& width, const std::string& height) {
    return "#define img_width " + width + "\n#define img_height " + height + "\n";
}

std::string x11(int width, int height, const std::string& values) {
    return header(std::to_string(width), std::to_string(height)) + "static char img_bits[] = {\n" +
           values;
}

std::string x10(int width, int height, const std::string& values) {
    return header(std::to_string(width), std::to_string(height)) + "static short img_bits[] = {\n" +
           values;
}

struct reader_case {
    const char* name;
    std::string text;
    std::string message; // empty: the image is read
    int width;
    int height;
    bytes data;
};

void PrintTo(const reader_case& c, std::ostream* os) {
    *os << c.name;
}

class reader : public testing::TestWithParam<reader_case> {};

TEST_P(reader, reads_or_refuses) {
    const reader_case& c = GetParam();
    xbm_reading result = read_xbm(c.text);
    EXPECT_EQ(result.message, c.message);
    if (c.message.empty()) {
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.data, c.data);
    }
}

const std::string decl = "static char img_bits[] = {\n";
const std::string long_comment_497 = "/*" + std::string(493, '-') + "*/\n";
const std::string long_comment_498 = "/*" + std::string(494, '-') + "*/\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    header_scan, reader,
    testing::Values(
        reader_case{"name_ending_in_width", x11(16, 1, "0x01, 0x02 };"), "", 16, 1, {1, 2}},
        reader_case{"bare_width_and_height",
                    "#define width 8\n#define height 1\n" + decl + "0x7f };", "", 8, 1, {0x7f}},
        reader_case{"other_names_ignored",
                    "#define img_widths 3\n#define img_width 8\n#define img_x_hot 4\n"
                    "#define img_height 1\n#define img_heights 9\n" + decl + "0x11 };",
                    "", 8, 1, {0x11}},
        reader_case{"last_definition_wins",
                    "#define a_width 16\n#define a_height 1\n#define a_width 8\n" + decl + "0xaa,};",
                    "", 8, 1, {0xaa}},
        // Each of these lines fails to scan as "#define %s %d" and so is
        // no definition: the width defined before it stands.
        reader_case{"incomplete_definitions_ignored",
                    header("8", "1") + "#define img_width abc\n#define img_width -\n"
                    "#define img_width\n#define\n#define \t\n" + decl + "0x5a};",
                    "", 8, 1, {0x5a}},
        reader_case{"hex_number_scans_as_zero", header("0x10", "1") + decl, "", 0, 1, {}},
        reader_case{"decimal_with_leading_zero", header("010", "1") + decl + "1,2};", "", 10, 1,
                    {1, 2}},
        reader_case{"width_minus_one", header("-1", "1") + decl + "0};", xbm_msg_invalid_width},
        reader_case{"width_missing", "#define img_height 1\n" + decl + "0};", xbm_msg_invalid_width},
        reader_case{"both_missing", decl + "0};", xbm_msg_invalid_width},
        reader_case{"height_missing", "#define img_width 1\n" + decl + "0};",
                    xbm_msg_invalid_height},
        reader_case{"indented_definition_ignored",
                    " #define img_width 8\n#define img_height 1\n" + decl + "0};",
                    xbm_msg_invalid_width},
        reader_case{"indented_declaration_ignored", header("8", "1") + " " + decl + "0};",
                    xbm_msg_no_declaration},
        reader_case{"empty_input", "", xbm_msg_no_declaration},
        reader_case{"one_byte", "#", xbm_msg_no_declaration},
        reader_case{"const_char_not_recognised",
                    header("8", "1") + "static const char img_bits[] = {\n0};",
                    xbm_msg_no_declaration},
        reader_case{"unsigned_char_joined",
                    header("8", "1") + "static unsigned char img_bits[]={\n0x3c};", "", 8, 1,
                    {0x3c}},
        reader_case{"declaration_with_nothing_after_name",
                    header("8", "1") + "static char img_bits\n{ 0x3c };", "", 8, 1, {0x3c}},
        reader_case{"values_on_declaration_line_not_read",
                    header("8", "2") + "static char img_bits[] = { 0x01, 0x02,\n0x03, 0x04 };", "",
                    8, 2, {3, 4}},
        reader_case{"line_of_497_accepted", long_comment_497 + x11(8, 1, "0x5a};"), "", 8, 1,
                    {0x5a}},
        reader_case{"line_of_498_too_long", long_comment_498 + x11(8, 1, "0x5a};"),
                    xbm_msg_line_too_long},
        reader_case{"last_line_of_498_without_newline", header("8", "1") + std::string(498, ' '),
                    xbm_msg_no_declaration},
        reader_case{"crlf_line_ends",
                    "#define img_width 8\r\n#define img_height 2\r\n"
                    "static char img_bits[] = {\r\n   0x01,\r\n 0x80\r\n};\r\n",
                    "", 8, 2, {0x01, 0x80}},
        reader_case{"carriage_return_counts_toward_limit",
                    "/*" + std::string(493, '-') + "*/\r\n" + x11(8, 1, "0x5a};"),
                    xbm_msg_line_too_long},
        reader_case{"nul_in_header_line",
                    std::string("#define img_width 8\0junk\n", 25) + "#define img_height 1\n" +
                        decl + "0x42};",
                    "", 8, 1, {0x42}},
        reader_case{"real_world_file",
                    "/* Drawn by hand, a plus sign. */\n"
                    "#define plus_width 5\n#define plus_height 3\n"
                    "#define plus_x_hot 2\n#define plus_y_hot 1\n"
                    "static unsigned char plus_bits[] = {\n   0x04, 0x1f, 0x04};\n",
                    "", 5, 3, {0x04, 0x1f, 0x04}}),
    case_name<reader_case>);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    x11_values, reader,
    testing::Values(
        reader_case{"prefix_forms", x11(40, 1, "0x41, 0X41, 41, 0x041, 00x41 };"), "", 40, 1,
                    {0x41, 0x41, 0x41, 0x41, 0x41}},
        reader_case{"too_large", x11(8, 1, "0x141 };"), xbm_msg_syntax},
        reader_case{"x_after_nonzero_digit", x11(8, 1, "1x2 };"), xbm_msg_syntax},
        reader_case{"comment_letters_are_values", x11(24, 1, "/* a */ 0x01, 0x02 };"), "", 24, 1,
                    {0x0a, 0x01, 0x02}},
        reader_case{"x_alone_is_skipped", x11(8, 1, "x 0x7 };"), "", 8, 1, {0x07}},
        reader_case{"last_value_at_end_of_input", x11(16, 1, "0x01, 0x02"), xbm_msg_eof},
        reader_case{"last_value_then_brace", x11(16, 1, "0x01, 0x02}"), "", 16, 1, {1, 2}},
        reader_case{"too_few_values", x11(8, 3, "0x01, 0x02 };\n"), xbm_msg_eof},
        reader_case{"surplus_values_ignored", x11(8, 1, "0x01, 0x02 };\n"), "", 8, 1, {1}},
        reader_case{"high_bytes_and_nul_are_separators",
                    x11(16, 1, std::string("\xff\x80 0x01,\0 0x02 }", 16)), "", 16, 1, {1, 2}},
        // Long lines of one value each: the vector path's stores, which run
        // past a line's output, must still stay inside the image.
        reader_case{"long_lines_of_one_value_each",
                    x11(8, 3, "0x01," + std::string(40, ' ') + "\n0x02," + std::string(40, ' ') +
                                  "\n0x03," + std::string(40, ' ') + "\n0x04};" +
                                  std::string(40, ' ')),
                    "", 8, 3, {1, 2, 3}},
        reader_case{"rows_of_nine_pixels", x11(9, 2, "0x01, 0x01, 0x80, 0xff };"), "", 9, 2,
                    {0x01, 0x01, 0x80, 0xff}},
        reader_case{"zero_height_reads_nothing", x11(8, 0, ""), "", 8, 0, {}},
        reader_case{"zero_width_reads_nothing", x11(0, 5, ""), "", 0, 5, {}}),
    case_name<reader_case>);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    x10_values, reader,
    testing::Values(
        reader_case{"high_byte_first", x10(16, 1, "0x1234 };"), "", 16, 1, {0x34, 0x12}},
        reader_case{"two_digits_only", x10(16, 1, "0x12, 0x3456 };"), xbm_msg_syntax},
        reader_case{"uppercase_x_skipped", x10(16, 1, "0X9999, 0xabCD };"), "", 16, 1,
                    {0xcd, 0xab}},
        reader_case{"width_8_drops_high_byte", x10(8, 2, "0x1234, 0x5678 };"), "", 8, 2,
                    {0x34, 0x78}},
        reader_case{"width_20_drops_second_high_byte", x10(20, 1, "0x1234, 0xff0f };"), "", 20, 1,
                    {0x34, 0x12, 0x0f}},
        reader_case{"width_28_keeps_all", x10(28, 1, "0x1234, 0x5678 };"), "", 28, 1,
                    {0x34, 0x12, 0x78, 0x56}},
        reader_case{"end_inside_value", x10(16, 1, "0x12"), xbm_msg_eof},
        reader_case{"end_before_value", x10(16, 2, "0x1234, "), xbm_msg_eof},
        reader_case{"no_character_needed_after_last", x10(16, 1, "0x1234"), "", 16, 1,
                    {0x34, 0x12}},
        reader_case{"zero_width", x10(0, 3, ""), "", 0, 3, {}}),
    case_name<reader_case>);
// clang-format on

// A 2 GiB array is allocated (and never touched) where the address space
// is large; a 32-bit program cannot have it.
const std::string huge_array_outcome = sizeof(void*) > 4 ? xbm_msg_eof : xbm_msg_out_of_memory;

// Dimensions the reader refuses because the array could not be held or
// addressed; with them it stops before reading any value.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    dimensions, reader,
    testing::Values(
        reader_case{"negative_width", header("-2", "1") + decl, xbm_msg_dimensions},
        reader_case{"negative_height", header("8", "-5") + decl, xbm_msg_dimensions},
        reader_case{"width_plus_7_overflows", header("2147483641", "1") + decl,
                    xbm_msg_dimensions},
        reader_case{"height_over_limit_with_width_0", header("0", "2147483648") + decl,
                    xbm_msg_dimensions},
        reader_case{"tallest_with_width_0", header("0", "2147483647") + decl, "", 0, 2147483647,
                    {}},
        reader_case{"product_too_large", header("262144", "65536") + decl, xbm_msg_dimensions},
        reader_case{"number_too_large_for_int", header("99999999999999999999", "1") + decl,
                    xbm_msg_dimensions},
        reader_case{"number_too_small_for_int", header("-99999999999", "1") + decl,
                    xbm_msg_dimensions},
        reader_case{"large_width_overridden_later",
                    header("99999999999", "1") + "#define img_width 8\n" + decl + "0x01};", "", 8,
                    1, {1}},
        reader_case{"large_hot_spot_ignored",
                    "#define img_x_hot 99999999999\n" + header("8", "1") + decl + "0x01};", "", 8,
                    1, {1}},
        reader_case{"huge_data_length_ends_at_eof", header("2147483640", "8") + decl + "0x01,",
                    huge_array_outcome},
        reader_case{"x10_pad_pushes_over_limit",
                    "#define img_width 8\n#define img_height 2147483647\nstatic short img_bits[] "
                    "= {\n",
                    xbm_msg_dimensions}),
    case_name<reader_case>);
// clang-format on

// The stream is read up to the last value and no further: in the X11 form
// including the one character that ended it, in the X10 form up to its
// fourth digit.
TEST(reader_stream, stops_after_last_value) {
    std::string x11_text = x11(16, 1, "0x01, 0x02}; trailing");
    EXPECT_EQ(read_xbm(x11_text).consumed, static_cast<long long>(x11_text.find('}') + 1));

    std::string x10_text = x10(16, 1, "0x1234, trailing");
    EXPECT_EQ(read_xbm(x10_text).consumed, static_cast<long long>(x10_text.find(',')));

    std::string empty_text = x11(0, 1, "0x01};");
    EXPECT_EQ(read_xbm(empty_text).consumed, static_cast<long long>(empty_text.find("0x01")));
}

// `text` read from a pipe, a stream that cannot be set back; how far the
// reader read is what it left unread.
xbm_reading read_from_pipe(const std::string& text) {
    std::thread feeder;
    std::FILE* stream = pipe_of(text, text.size(), &feeder);
    if (stream == nullptr) {
        xbm_reading failed;
        failed.message = "no pipe";
        return failed;
    }
    xbm_reading result = read_whole_stream(stream);
    long left = 0;
    while (std::getc(stream) != EOF) ++left;
    if (result.message.empty()) result.consumed = static_cast<long long>(text.size()) - left;
    if (feeder.joinable()) feeder.join();
    std::fclose(stream);
    return result;
}

// Reads `text` the plain way, from a file, then every other way: from a
// file, from the stream's buffer where the C library shows it and the
// portable way (reading ahead), at every level of vector instructions this
// processor runs; from a pipe, which cannot be set back, the best way and
// the portable way (a character at a time, whatever the level), unless
// `pipes` is false.  Success when every reading is the plain one; *compared
// counts the readings compared.
testing::AssertionResult every_way_reads_as_plain(const std::string& text, int* compared,
                                                  bool pipes = true) {
    std::FILE* file = stream_of(text);
    xbm_use_stream_buffer(false);
    xbm_reading plain = read_again(file);
    xbm_use_stream_buffer(true);
    testing::AssertionResult result = testing::AssertionSuccess();
    auto compare = [&](const xbm_reading& other, pm_simd level, const char* way) {
        ++*compared;
        if (other == plain) return true;
        result = testing::AssertionFailure()
                 << "at " << level_name(level) << ", " << way << ", the reading differs from the"
                 << " plain one (messages \"" << other.message << "\" and \"" << plain.message
                 << "\", stream at " << other.consumed << " and " << plain.consumed << ")";
        return false;
    };
    bool same = true;
    for (pm_simd level : simd_levels()) {
        pm_limit_simd(level);
        same = same && compare(read_again(file), level, "from a file");
        xbm_use_portable_reading(true);
        same = same && compare(read_again(file), level, "from a file, the portable way");
        xbm_use_portable_reading(false);
    }
    pm_limit_simd(pm_simd_best());
    if (pipes) {
        same = same && compare(read_from_pipe(text), pm_simd_best(), "from a pipe");
        xbm_use_portable_reading(true);
        same =
            same && compare(read_from_pipe(text), pm_simd_best(), "from a pipe, the portable way");
        xbm_use_portable_reading(false);
    }
    std::fclose(file);
    return result;
}

// How many readings every_way_reads_as_plain compares for one text.
int readings_per_text(bool pipes = true) {
    return 2 * static_cast<int>(simd_levels().size()) + (pipes ? 2 : 0);
}

// The layouts common writers produce, as the fixtures have them.
const char* const writer_layouts[] = {"x11-xbitmap", "x11-magick", "x11-pillow", "x10-bitmap",
                                      "x10-compact"};

// Values decoded straight from the stream's buffer must come out exactly as
// the character-by-character reading gives them, at every level of vector
// instructions: the same bytes, the same message, the same stream position.
// Checked on generated files with lines of many shapes (those of common
// writers among them), some several stream buffers long, with irregular
// lines among the regular ones, and on mutations of them.
namespace differential {

// Values as pictures have them: mostly 0 and all ones, with a bit set here
// and there.  Digits that a fast path gathers from the wrong place are then
// digits too, and decode to a wrong image, where noise would give it
// non-digits that its checks turn away.
unsigned picture_value(std::mt19937& random, bool x10) {
    auto r = static_cast<unsigned>(random());
    unsigned all_ones = x10 ? 0xffffu : 0xffu;
    return r % 4 == 0 ? 0u : r % 4 == 1 ? all_ones : 1u << (r >> 8) % (x10 ? 16 : 8);
}

unsigned noise_value(std::mt19937& random, bool x10) {
    return static_cast<unsigned>(random()) & (x10 ? 0xffffu : 0xffu);
}

std::string generate(std::mt19937& random) {
    auto pick = [&random](std::initializer_list<const char*> choices) {
        return std::string(choices.begin()[random() % choices.size()]);
    };
    bool x10 = random() % 2 == 0;
    int width = static_cast<int>(random() % 70);
    int height = static_cast<int>(random() % 12);
    if (random() % 4 == 0) {
        width = 100 + static_cast<int>(random() % 400); // many lines, often several buffers
        height = 20 + static_cast<int>(random() % 60);
    }
    std::string text =
        pick({"", "/* made for a test */\n", "\n"}) +
        header(std::to_string(width), std::to_string(height)) +
        (x10 ? "static short img_bits[] = {\n" : "static unsigned char img_bits[] = {\n");
    std::size_t per_row =
        x10 ? static_cast<std::size_t>(width + 15) / 16 : static_cast<std::size_t>(width + 7) / 8;
    // Sometimes more values than the image needs, which are never read.
    std::size_t count =
        per_row * static_cast<std::size_t>(height) + (random() % 4 == 0 ? random() % 50 : 0);

    // The shape of the lines.
    std::string indent = pick({"", " ", "  ", "   ", "\t"});
    std::string separator = pick({",", ", ", " , ", ",\t", ", "});
    std::string line_end = pick({",\n", ", \n", ",\r\n", "\n", ",\n"});
    std::size_t per_line = 1 + random() % 30;
    bool upper = random() % 3 == 0;
    std::string prefix =
        x10 ? pick({"0x", "0x", "x", "0X0x"}) : pick({"0x", "0x", "0X", "", "00x"});
    bool short_values = !x10 && random() % 8 == 0; // "0x5" for small values
    bool picture = random() % 2 == 0;

    text += indent;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned value = picture ? picture_value(random, x10) : noise_value(random, x10);
        char digits[16];
        if (x10)
            std::snprintf(digits, sizeof digits, upper ? "%04X" : "%04x", value);
        else
            std::snprintf(digits, sizeof digits,
                          short_values ? (upper ? "%X" : "%x") : (upper ? "%02X" : "%02x"), value);
        text += prefix + digits;
        if (i + 1 == count) break;
        if (random() % 64 == 0)
            text += pick({",\n/* a comment */\n", " /* x */ ", "}, ", ",\n\n", ",  "});
        else if (i % per_line == per_line - 1)
            text += line_end + indent;
        else
            text += separator;
    }
    text += pick({"};\n", "}", "", " "});
    return text;
}

void mutate(std::mt19937& random, std::string* text) {
    static const char alphabet[] = "0123456789abcdefABCDEFxX, \n\r\t{}/*\0\xff:@`G";
    int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !text->empty(); ++i) {
        std::size_t at = random() % text->size();
        char c = alphabet[random() % (sizeof alphabet - 1)];
        switch (random() % 3) {
        case 0:
            (*text)[at] = c;
            break;
        case 1:
            text->insert(text->begin() + static_cast<long>(at), c);
            break;
        default:
            text->erase(at, 1);
            break;
        }
    }
}

TEST(reader_fast_path, same_result_as_reading_characters_one_by_one) {
    std::mt19937 random(20261216);
    int compared = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = generate(random);
        if (round % 2 == 1) mutate(random, &text);
        ASSERT_TRUE(every_way_reads_as_plain(text, &compared)) << text;
    }
    EXPECT_EQ(compared, 2000 * readings_per_text());
}

// Every count of values a line, from 1 to 40, in the tightest lines each
// form allows and in a common writer's: the vector path takes such lines in
// blocks of one to four, split into lanes of eight output bytes, and so
// meets every way a block's lanes can fall: a short last lane, lanes
// gathered from one, two and three loads.
TEST(reader_fast_path, every_count_of_values_a_line) {
    std::mt19937 random(20261217);
    int compared = 0;
    for (bool x10 : {false, true}) {
        for (bool tight : {true, false}) {
            const char* prefix = x10 && tight ? "x" : "0x";
            const char* separator = tight ? "," : ", ";
            const char* indent = tight ? "" : "   ";
            for (int per_line = 1; per_line <= 40; ++per_line) {
                // One row a line, and lines enough to learn their shape.
                int width = per_line * (x10 ? 16 : 8);
                int height = 48;
                std::string text =
                    header(std::to_string(width), std::to_string(height)) +
                    (x10 ? "static short img_bits[] = {\n" : "static char img_bits[] = {\n");
                for (int row = 0; row < height; ++row) {
                    text += indent;
                    for (int i = 0; i < per_line; ++i) {
                        char digits[8];
                        unsigned value = picture_value(random, x10);
                        if (x10)
                            std::snprintf(digits, sizeof digits, "%04x", value);
                        else
                            std::snprintf(digits, sizeof digits, "%02x", value);
                        text += prefix;
                        text += digits;
                        text += i + 1 < per_line ? separator : ",\n";
                    }
                }
                text += "};\n";
                ASSERT_TRUE(every_way_reads_as_plain(text, &compared))
                    << (x10 ? "X10, " : "X11, ") << per_line << " values a line: " << text;
            }
        }
    }
    EXPECT_EQ(compared, 2 * 2 * 40 * readings_per_text());
}

} // namespace differential

// The layouts common writers produce, each of the same image: read the
// plain way, the driver writes the same PBM image from each, and every
// other way, at every level, reads them as the plain way does.
TEST(reader_layouts, every_writer_s_layout_gives_the_same_image) {
    std::string expected = slurp_file(std::string(FIXTURES_DIR) + "/layouts/expected.pbm");
    ASSERT_FALSE(expected.empty());
    int compared = 0;
    for (const char* layout : writer_layouts) {
        std::string text = slurp_file(std::string(FIXTURES_DIR) + "/layouts/" + layout + ".xbm");
        xbm_use_stream_buffer(false);
        xbm_reading plain = read_xbm(text);
        xbm_use_stream_buffer(true);
        EXPECT_EQ(plain.message, "") << layout;
        EXPECT_EQ(pbm_of(plain), expected) << layout;
        EXPECT_TRUE(every_way_reads_as_plain(text, &compared)) << layout;
    }
    EXPECT_EQ(compared, 5 * readings_per_text());
}

// Any byte in place of a digit or of a separator in the middle of each
// writer's layout reads the same on every path: a careless hex check would
// take ':', '@', '`', 'G' or 0x10-0x19 for digits.
TEST(reader_layouts, any_byte_in_place_of_a_digit_or_a_separator) {
    int compared = 0;
    for (const char* layout : writer_layouts) {
        std::string text = slurp_file(std::string(FIXTURES_DIR) + "/layouts/" + layout + ".xbm");
        // The 40th value, well inside the regular lines.
        std::size_t value = text.find("0x", text.find('{'));
        for (int i = 0; i < 40; ++i) value = text.find_first_of("xX", value + 2) - 1;
        std::size_t digits =
            text.find_first_not_of("0123456789abcdefABCDEF", value + 2) - value - 2;
        for (std::size_t at : {value + 2, value + 1 + digits, value + 2 + digits}) {
            for (int c = 0; c < 256; ++c) {
                std::string changed = text;
                changed[at] = static_cast<char>(c);
                ASSERT_TRUE(every_way_reads_as_plain(changed, &compared))
                    << layout << " byte " << c << " at " << at;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 3 * 256 * readings_per_text());
}

// Short lines, as hand-written files and some tools have them: a name,
// and the text of an image of 400 lines of that shape.
struct short_lines {
    const char* name;
    bool x10;
    const char* indent;
    int per_line;
};

const short_lines short_layouts[] = {
    {"one value a line", false, "   ", 1},
    {"two values a line", false, "   ", 2},
    {"three values a line, no indent", false, "", 3},
    {"X10, one word a line", true, "   ", 1},
};

std::string short_lines_text(const short_lines& shape) {
    constexpr int lines = 400;
    std::mt19937 random(20261218);
    std::string text =
        header(std::to_string(shape.per_line * (shape.x10 ? 16 : 8)), std::to_string(lines)) +
        (shape.x10 ? "static short img_bits[] = {\n" : "static char img_bits[] = {\n");
    for (int line = 0; line < lines; ++line) {
        text += shape.indent;
        for (int i = 0; i < shape.per_line; ++i) {
            char value[16];
            std::snprintf(value, sizeof value, shape.x10 ? "0x%04x" : "0x%02x",
                          static_cast<unsigned>(random()) & (shape.x10 ? 0xffffu : 0xffu));
            text += value;
            text += i + 1 < shape.per_line ? ", " : ",\n";
        }
    }
    return text + "};\n";
}

// Output bytes the vector path decodes of `text` at `level`, read from a
// file whose stream buffer is the same size everywhere (musl's own is 1
// KiB), so that the buffer's ends split as many blocks.
std::size_t vector_bytes_of(const std::string& text, pm_simd level, xbm_reading* read) {
    pm_limit_simd(level);
    static char storage[4096];
    std::FILE* stream = scratch_file();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return 0;
    EXPECT_EQ(std::setvbuf(stream, storage, _IOFBF, sizeof storage), 0);
    std::fwrite(text.data(), 1, text.size(), stream);
    xbm_vector_bytes_taken();
    *read = read_again(stream);
    std::size_t taken = xbm_vector_bytes_taken();
    std::fclose(stream);
    pm_limit_simd(pm_simd_best());
    return taken;
}

// At every vector level, the vector path decodes three quarters or more of
// each writer's layout and of short lines, and of short lines as much as
// the level below, but for the few lines a longer block leaves at the end:
// a check that turned every block away (a mask that cut off a block's last
// byte, say) would leave every result as it should be, and a level that
// left short lines to the word path would be slower than the one below.
// Every way reads the short lines as the plain way does.
TEST(reader_layouts, vectors_take_every_writer_s_lines) {
    for (pm_simd level : simd_levels()) {
        if (level == pm_simd::none) continue;
        for (const char* layout : writer_layouts) {
            std::string text =
                slurp_file(std::string(FIXTURES_DIR) + "/layouts/" + layout + ".xbm");
            xbm_reading read;
            std::size_t taken = vector_bytes_of(text, level, &read);
            EXPECT_EQ(read.message, "") << layout;
            EXPECT_GE(4 * taken, 3 * read.data.size()) << layout << " at " << level_name(level);
        }
    }
}

TEST(reader_layouts, each_level_takes_short_lines_as_the_one_below_does) {
    int compared = 0;
    for (const short_lines& shape : short_layouts) {
        std::string text = short_lines_text(shape);
        ASSERT_TRUE(every_way_reads_as_plain(text, &compared)) << shape.name;
        std::size_t below = 0;
        for (pm_simd level : simd_levels()) {
            xbm_reading read;
            std::size_t taken = vector_bytes_of(text, level, &read);
            EXPECT_EQ(read.message, "") << shape.name;
            // A level with longer blocks leaves a few more lines at the end.
            EXPECT_GE(taken + read.data.size() / 32, below)
                << shape.name << " at " << level_name(level);
            if (level != pm_simd::none) {
                EXPECT_GE(4 * taken, 3 * read.data.size())
                    << shape.name << " at " << level_name(level);
            }
            below = taken;
        }
    }
    EXPECT_EQ(compared, 4 * readings_per_text());
}

// The start of text line `line` of the values (0: the one after the
// declaration).
std::size_t value_line_start(const std::string& text, int line) {
    std::size_t at = text.find('\n', text.find('{')) + 1;
    for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    return at;
}

// A fault at every byte of four text lines of each writer's layout, more
// than a block of the longest the vector paths take, wherever its blocks
// fall: so at every byte of a block, the last of each 64-byte chunk and the
// block's own last among them.  In place of the byte: a character that is
// no digit, one that is a digit, and one whose low seven bits are a
// digit's.  And the text cut at every byte of its last four lines, so that
// its end falls in a block.  Read from files only (the vector paths' way):
// pipes are read a character at a time, and slowly under Wine.
TEST(reader_layouts, a_fault_anywhere_in_a_block) {
    const char faults[] = {'g', '7', '\xb0'};
    int compared = 0;
    int texts = 0;
    for (const char* layout : writer_layouts) {
        std::string text = slurp_file(std::string(FIXTURES_DIR) + "/layouts/" + layout + ".xbm");
        for (std::size_t at = value_line_start(text, 8); at < value_line_start(text, 12); ++at) {
            for (char c : faults) {
                std::string changed = text;
                changed[at] = c;
                ++texts;
                ASSERT_TRUE(every_way_reads_as_plain(changed, &compared, false))
                    << layout << " byte " << static_cast<int>(static_cast<unsigned char>(c))
                    << " at " << at;
            }
        }
        std::size_t end = text.rfind("};");
        std::size_t last_lines = end;
        for (int i = 0; i < 4; ++i) last_lines = text.rfind('\n', last_lines - 1);
        for (std::size_t cut = last_lines; cut <= end; ++cut) {
            ++texts;
            ASSERT_TRUE(every_way_reads_as_plain(text.substr(0, cut), &compared, false))
                << layout << " cut at " << cut;
        }
    }
    EXPECT_EQ(compared, texts * readings_per_text(false));
}

} // namespace
