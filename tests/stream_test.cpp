// The reader and its stream: the buffered bytes the stream unit gives, and
// how far xbm_read reads, every way it reads, from regular files at every
// buffering, in binary and in text mode, 3 GiB into a file, and from pipes
// (the checks themselves in stream_checks.h).
#include "pipes.h"
#include "stream_checks.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    opening how;
};

std::string file_case_name(const testing::TestParamInfo<file_case>& param) {
    const file_case& c = param.param;
    return std::string(c.x10 ? "x10_" : "x11_") + asked_name(c.way) + "_" +
           buffering_name(c.mode) + "_" + opening_name(c.how);
}

std::vector<file_case> every_file_case() {
    std::vector<file_case> cases;
    for (bool x10 : {false, true})
        for (stream_way way : {stream_way::buffer, stream_way::read_ahead, stream_way::characters})
            for (buffering mode : {buffering::full, buffering::line, buffering::none})
                for (opening how : {opening::binary, opening::text})
                    cases.push_back({x10, way, mode, how});
    return cases;
}

void PrintTo(const file_case& c, std::ostream* os) {
    *os << (c.x10 ? "x10 " : "x11 ") << asked_name(c.way) << " " << buffering_name(c.mode) << " "
        << opening_name(c.how);
}

class file_contract : public testing::TestWithParam<file_case> {};

TEST_P(file_contract, stops_right_after_the_last_value) {
    const file_case& c = GetParam();
    EXPECT_EQ(check_file_contract(c.x10, c.way, c.mode, c.how), "");
}

TEST_P(file_contract, reads_a_character_put_back_first) {
    const file_case& c = GetParam();
    EXPECT_EQ(check_put_back(c.x10, c.way, c.mode, c.how, false), "") << "a character of its own";
    EXPECT_EQ(check_put_back(c.x10, c.way, c.mode, c.how, true), "") << "the character read";
}

INSTANTIATE_TEST_SUITE_P(every_way, file_contract, testing::ValuesIn(every_file_case()),
                         file_case_name);

// A form and a way asked for, for the streams whose buffering is not theirs
// to choose: in a file 3 GiB long, and in pipes.
struct form_way {
    bool x10;
    stream_way way;
};

std::string form_way_name(const testing::TestParamInfo<form_way>& param) {
    return std::string(param.param.x10 ? "x10_" : "x11_") + asked_name(param.param.way);
}

void PrintTo(const form_way& c, std::ostream* os) {
    *os << (c.x10 ? "x10 " : "x11 ") << asked_name(c.way);
}

std::vector<form_way> every_form_and_way() {
    std::vector<form_way> cases;
    for (bool x10 : {false, true})
        for (stream_way way : {stream_way::buffer, stream_way::read_ahead, stream_way::characters})
            cases.push_back({x10, way});
    return cases;
}

class far_contract : public testing::TestWithParam<form_way> {};

TEST_P(far_contract, stops_right_after_the_last_value_3_gib_into_a_file) {
    std::string skipped;
    std::string failures = check_far_position(GetParam().x10, GetParam().way, &skipped);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_EQ(failures, "");
}

INSTANTIATE_TEST_SUITE_P(every_way, far_contract, testing::ValuesIn(every_form_and_way()),
                         form_way_name);

// A file that ends exactly where a block read ahead ends, after one block
// and after two, complete or cut right after a value, read ahead from the
// file opened by its name and through standard input: the read that finds
// nothing more ends the input, and is never taken for a block.
TEST(stream_reader, a_file_that_ends_where_a_block_read_ahead_ends) {
    std::string name = testing::TempDir() + "xbm2pbm-block-end.xbm";
    for (bool x10 : {false, true}) {
        for (std::size_t blocks : {std::size_t{1}, std::size_t{2}}) {
            for (bool complete : {true, false}) {
                std::vector<unsigned char> expected;
                std::string text = block_end_bitmap(x10, blocks, complete, &expected);
                std::FILE* file = std::fopen(name.c_str(), "wb");
                ASSERT_NE(file, nullptr);
                ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
                ASSERT_EQ(std::fclose(file), 0);
                std::string what = std::string(x10 ? "X10, " : "X11, ") +
                                   (complete ? "complete, " : "cut after a value, ") +
                                   std::to_string(blocks) + " block(s), ";

                std::FILE* named = pm_openr(name.c_str());
                EXPECT_EQ(check_block_end(named, complete, expected), "") << what << "named";
                pm_close(named);

                ASSERT_EQ(std::freopen(name.c_str(), "rb", stdin), stdin);
                EXPECT_EQ(check_block_end(stdin, complete, expected), "")
                    << what << "standard input";
                ASSERT_EQ(std::freopen(null_device, "rb", stdin), stdin);
            }
        }
    }
    std::remove(name.c_str());
}

#if defined(__GLIBC__)
// A stream in memory that tells its position but cannot be moved: read
// ahead, it cannot be set back.  The reader must end the run with its read
// error, not return an image and a stream left further on than it says.
struct unmovable {
    std::string text;
    std::size_t at;
};

ssize_t unmovable_read(void* cookie, char* buffer, std::size_t size) {
    auto* stream = static_cast<unmovable*>(cookie);
    std::size_t count = std::min(size, stream->text.size() - stream->at);
    stream->text.copy(buffer, count, stream->at);
    stream->at += count;
    return static_cast<ssize_t>(count);
}

int unmovable_seek(void* cookie, off64_t* offset, int whence) {
    if (whence != SEEK_CUR || *offset != 0) return -1;
    *offset = static_cast<off64_t>(static_cast<unmovable*>(cookie)->at);
    return 0;
}

TEST(stream_reader, a_stream_read_ahead_that_cannot_be_set_back_is_a_read_error) {
    static char storage[test_buffer_size];
    for (std::size_t end : {std::size_t{0}, stream_read_ahead_size + 100}) {
        std::vector<unsigned char> expected;
        unmovable source{contract_bitmap(false, end, &expected), 0};
        cookie_io_functions_t calls{unmovable_read, nullptr, unmovable_seek, nullptr};
        std::FILE* stream = fopencookie(&source, "r", calls);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(set_buffering(stream, buffering::full, storage));
        ask_for(stream_way::read_ahead);
        xbm_reading result = read_whole_stream(stream);
        ask_for(stream_way::buffer);
        EXPECT_EQ(stream_reader_last_way(), stream_way::read_ahead);
        EXPECT_EQ(result.message, xbm_msg_eof) << "last value ending at " << end;
        std::fclose(stream);
    }
}
#endif

class pipe_contract : public testing::TestWithParam<form_way> {};

// A pipe cannot be set back: the portable way reads it a character at a
// time, and every way stops right after the last value, wherever the
// stream's buffer ends.
TEST_P(pipe_contract, stops_right_after_the_last_value) {
    const form_way& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(every_way, pipe_contract, testing::ValuesIn(every_form_and_way()),
                         form_way_name);

} // namespace
