// The reader and its stream: the buffered bytes the stream unit gives, and
// how far xbm_read reads, every way it reads, from regular files at every
// buffering and from pipes (the checks themselves in stream_checks.h).
#include "pipes.h"
#include "stream_checks.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where the C library is known, the build found its way to the buffered
// bytes (or, for one that hides them, none).
TEST(stream_buffer, the_c_library_s_own_way_is_found) {
    const char* expected = expected_stream_unit();
    if (expected == nullptr) GTEST_SKIP() << "a C library these tests do not know";
    const char* found = stream_buffer_library();
    EXPECT_EQ(std::string(found != nullptr ? found : ""), expected);
}

TEST(stream_buffer, gives_the_unread_bytes_and_consumes_them) {
    if (stream_buffer_library() == nullptr) GTEST_SKIP() << "no access on this C library";
    std::FILE* stream = scratch_file();
    ASSERT_NE(stream, nullptr);
    std::fputs("abcdefgh", stream);
    std::rewind(stream);
    EXPECT_EQ(stream_getc(stream), 'a');
    std::size_t available = 0;
    const unsigned char* bytes = stream_buffered_bytes(stream, &available);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(available, 7u);
    EXPECT_EQ(std::string(bytes, bytes + available), "bcdefgh");
    stream_consume(stream, 3);
    EXPECT_EQ(stream_getc(stream), 'e');
    EXPECT_EQ(std::ftell(stream), 5);
    std::fclose(stream);
}

// What a case asks for, in its name.
const char* asked_name(stream_way way) {
    return way == stream_way::buffer       ? "best"
           : way == stream_way::read_ahead ? "portable"
                                           : "by_character";
}

struct file_case {
    bool x10;
    stream_way way;
    buffering mode;
};

std::string file_case_name(const testing::TestParamInfo<file_case>& param) {
    const file_case& c = param.param;
    return std::string(c.x10 ? "x10_" : "x11_") + asked_name(c.way) + "_" + buffering_name(c.mode);
}

std::vector<file_case> every_file_case() {
    std::vector<file_case> cases;
    for (bool x10 : {false, true})
        for (stream_way way : {stream_way::buffer, stream_way::read_ahead, stream_way::characters})
            for (buffering mode : {buffering::full, buffering::line, buffering::none})
                cases.push_back({x10, way, mode});
    return cases;
}

void PrintTo(const file_case& c, std::ostream* os) {
    *os << (c.x10 ? "x10 " : "x11 ") << asked_name(c.way) << " " << buffering_name(c.mode);
}

class file_contract : public testing::TestWithParam<file_case> {};

TEST_P(file_contract, stops_right_after_the_last_value) {
    const file_case& c = GetParam();
    EXPECT_EQ(check_file_contract(c.x10, c.way, c.mode), "");
}

TEST_P(file_contract, reads_a_character_put_back_first) {
    const file_case& c = GetParam();
    EXPECT_EQ(check_put_back(c.x10, c.way, c.mode, false), "") << "a character of its own";
    EXPECT_EQ(check_put_back(c.x10, c.way, c.mode, true), "") << "the character read";
}

INSTANTIATE_TEST_SUITE_P(every_way, file_contract, testing::ValuesIn(every_file_case()),
                         file_case_name);

struct pipe_case {
    bool x10;
    stream_way way;
};

std::string pipe_case_name(const testing::TestParamInfo<pipe_case>& param) {
    const pipe_case& c = param.param;
    return std::string(c.x10 ? "x10_" : "x11_") + asked_name(c.way);
}

void PrintTo(const pipe_case& c, std::ostream* os) {
    *os << (c.x10 ? "x10 " : "x11 ") << asked_name(c.way);
}

class pipe_contract : public testing::TestWithParam<pipe_case> {};

// A pipe cannot be set back: the portable way reads it a character at a
// time, and every way stops right after the last value, wherever the
// stream's buffer ends.
TEST_P(pipe_contract, stops_right_after_the_last_value) {
    const pipe_case& c = GetParam();
    static char storage[test_buffer_size];
    stream_way way = way_taken(c.way, false);
    for (std::size_t end : ends_around(test_buffer_size)) {
        std::vector<unsigned char> expected;
        std::string text = contract_bitmap(c.x10, end, &expected);
        ASSERT_EQ(text.find('Z'), end);
        std::thread feeder;
        std::FILE* stream = pipe_of(text, test_buffer_size, &feeder);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(set_buffering(stream, buffering::full, storage));
        ask_for(c.way);
        EXPECT_EQ(check_reading(stream, expected, way, -1), "") << "last value ending at " << end;
        ask_for(stream_way::buffer);
        if (feeder.joinable()) feeder.join();
        std::fclose(stream);
    }
}

INSTANTIATE_TEST_SUITE_P(every_way, pipe_contract,
                         testing::Values(pipe_case{false, stream_way::buffer},
                                         pipe_case{false, stream_way::read_ahead},
                                         pipe_case{false, stream_way::characters},
                                         pipe_case{true, stream_way::buffer},
                                         pipe_case{true, stream_way::read_ahead},
                                         pipe_case{true, stream_way::characters}),
                         pipe_case_name);

} // namespace
