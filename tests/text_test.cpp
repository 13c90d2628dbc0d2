// Names and messages as text: UTF-8 and Windows' UTF-16 both ways (a lone
// surrogate kept), and a message cut short on a whole character.
#include "ostrel.h"
#include "ostrel_testing.h"
#include "support.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct text_case {
    const char* name;
    std::u16string units;
    std::string bytes;
};

void PrintTo(const text_case& c, std::ostream* os) {
    *os << c.name;
}

class both_ways : public testing::TestWithParam<text_case> {};

TEST_P(both_ways, units_and_bytes_convert_into_each_other) {
    const text_case& c = GetParam();
    std::string bytes;
    utf8_from_utf16(c.units.data(), c.units.size(), &bytes);
    EXPECT_EQ(bytes, c.bytes);
    std::u16string units;
    EXPECT_TRUE(utf16_from_utf8(c.bytes.data(), c.bytes.size(), &units));
    EXPECT_EQ(units, c.units);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    text, both_ways,
    testing::Values(
        text_case{"empty", u"", ""},
        text_case{"one_to_four_bytes", u"a\u00e9\u56fe\U0001F600",
                  "a\xc3\xa9\xe5\x9b\xbe\xf0\x9f\x98\x80"},
        text_case{"edges_of_each_length", u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
                  "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        text_case{"lone_high_surrogate", std::u16string{u'x', char16_t{0xD800}, u'y'},
                  "x\xed\xa0\x80y"},
        text_case{"lone_low_surrogate_last", std::u16string{u'x', char16_t{0xDFFF}},
                  "x\xed\xbf\xbf"},
        text_case{"pair_the_wrong_way_round", std::u16string{char16_t{0xDC00}, char16_t{0xD800}},
                  "\xed\xb0\x80\xed\xa0\x80"}),
    case_name<text_case>);
// clang-format on

// Bytes that are no UTF-8 are refused, and shown as U+FFFD, one for each
// byte that starts no character.
struct bad_case {
    const char* name;
    std::string bytes;
    std::u16string shown;
};

void PrintTo(const bad_case& c, std::ostream* os) {
    *os << c.name;
}

class not_utf8 : public testing::TestWithParam<bad_case> {};

TEST_P(not_utf8, is_refused_and_shown_with_replacement_characters) {
    const bad_case& c = GetParam();
    std::u16string units;
    EXPECT_FALSE(utf16_from_utf8(c.bytes.data(), c.bytes.size(), &units));
    utf16_from_utf8_replacing(c.bytes.data(), c.bytes.size(), &units);
    EXPECT_EQ(units, c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    text, not_utf8,
    testing::Values(
        bad_case{"stray_continuation", "a\x80z", u"a\ufffdz"},
        bad_case{"cut_short", "a\xe5\x9b", u"a\ufffd\ufffd"},
        bad_case{"lead_then_ascii", "\xe5z", u"\ufffdz"},
        bad_case{"overlong_two", "\xc0\x80", u"\ufffd\ufffd"},
        bad_case{"overlong_three", "\xe0\x9f\xbf", u"\ufffd\ufffd\ufffd"},
        bad_case{"overlong_four", "\xf0\x8f\xbf\xbf", u"\ufffd\ufffd\ufffd\ufffd"},
        bad_case{"past_10ffff", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        bad_case{"never_a_lead", "\xf8\xff", u"\ufffd\ufffd"},
        // A pair has one spelling, its four bytes; the halves shown as they are.
        bad_case{"pair_as_two_halves", "\xed\xa0\x80\xed\xb0\x80",
                 std::u16string{char16_t{0xD800}, char16_t{0xDC00}}}),
    case_name<bad_case>);
// clang-format on

// Any sequence of units comes back unchanged, surrogates in any order.
TEST(text, every_unit_sequence_comes_back_the_same) {
    const char16_t edges[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF,
                              0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(edges) - 1);
    std::uniform_int_distribution<std::size_t> length(0, 6);
    for (int round = 0; round < 20000; ++round) {
        std::u16string units;
        for (std::size_t n = length(random); n > 0; --n) units.push_back(edges[pick(random)]);
        std::string bytes;
        utf8_from_utf16(units.data(), units.size(), &bytes);
        std::u16string back;
        ASSERT_TRUE(utf16_from_utf8(bytes.data(), bytes.size(), &back));
        ASSERT_EQ(back, units);
    }
}

// A name too long for a message is cut, never inside a character, and
// the reason still follows it.
TEST(messages, a_name_cut_short_ends_on_a_whole_character_before_the_reason) {
    for (const std::string character : {"\xc3\xa9", "\xe5\x9b\xbe", "\xf0\x9f\x98\x80"}) {
        for (std::size_t shift = 0; shift < 4; ++shift) {
            std::string name(shift, 'a');
            while (name.size() < 1200) name += character;
            std::string message = openr_message(name.c_str());
            SCOPED_TRACE(character.size() * 10 + shift);
            EXPECT_GT(message.size(), 1000u);
            std::size_t colon = message.rfind(": ");
            ASSERT_NE(colon, std::string::npos) << message;
            EXPECT_GT(colon, 900u);
            EXPECT_EQ(name.compare(0, colon, message, 0, colon), 0);
            EXPECT_GT(message.size(), colon + 2) << "no reason";
            std::u16string units;
            EXPECT_TRUE(utf16_from_utf8(message.data(), message.size(), &units));
        }
    }
}

} // namespace
