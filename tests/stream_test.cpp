// The reader and its stream: the buffered bytes the stream unit gives, and
// how far xbm_read reads.  The stream must be left right after the image's
// last value (X11: after the one character that ended it; X10: after its
// fourth digit), whichever way the values were read, from a regular file or
// from a pipe, wherever the stream's buffer happens to end.
#include "stream_buffer.h"
#include "support.h"
#include "xbm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// On every C library the program is built for, the fast path has the bytes.
TEST(stream_buffer, gives_the_unread_bytes_and_consumes_them) {
    ASSERT_NE(stream_buffer_library(), nullptr) << "no access to this C library's stream buffer";
    std::FILE* stream = std::tmpfile();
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

// Every stream gets a buffer of this size, so that its boundaries are known.
constexpr std::size_t buffer_size = 4096;

// A bitmap 16 pixels wide whose last value ends exactly at `end` (just past
// the character that must be consumed last) and is followed by 'Z'.  Blank
// header lines in front move it there.
std::string bitmap_ending_at(bool x10, std::size_t end, std::vector<unsigned char>* data) {
    const int height = x10 ? 400 : 280;
    std::string values;
    data->clear();
    int count = x10 ? height : 2 * height;
    for (int i = 0; i < count; ++i) {
        unsigned value = (static_cast<unsigned>(i) * 2654435761u >> 7) & (x10 ? 0xffffu : 0xffu);
        char text[16];
        std::snprintf(text, sizeof text, x10 ? "0x%04x" : "0x%02x", value);
        values += text;
        if (i + 1 < count) values += (i % 12 == 11) ? ",\n   " : ", ";
        data->push_back(static_cast<unsigned char>(value & 0xff));
        if (x10) data->push_back(static_cast<unsigned char>(value >> 8));
    }
    // X11: the brace ends the last value and is consumed with it.  Text
    // follows, so that the stream holds bytes beyond the buffer's end.
    values += x10 ? "Z};\n" : "}Z;\n";
    values += std::string(64, '\n');
    std::string body =
        "#define s_width 16\n#define s_height " + std::to_string(height) +
        (x10 ? "\nstatic short s_bits[] = {\n   " : "\nstatic char s_bits[] = {\n   ") + values;
    std::size_t last_end = body.find('Z');
    EXPECT_GT(end, last_end);
    return std::string(end - last_end, '\n') + body;
}

#if defined(_WIN32)
int make_pipe(int ends[2]) {
    return _pipe(ends, 1 << 16, _O_BINARY);
}
void write_fd(int fd, const char* bytes, std::size_t count) {
    _write(fd, bytes, static_cast<unsigned>(count));
}
void close_fd(int fd) {
    _close(fd);
}
#else
int make_pipe(int ends[2]) {
    return pipe(ends);
}
void write_fd(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written <= 0) return;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}
void close_fd(int fd) {
    close(fd);
}
#endif

// Feeds a pipe the first `boundary` bytes (or all) at once, waits for the reader to
// drain them, then the rest three bytes at a time.
void feed(int fd, const std::string& text, std::size_t boundary) {
    boundary = std::min(boundary, text.size());
    write_fd(fd, text.data(), boundary);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t at = boundary; at < text.size(); at += 3)
        write_fd(fd, text.data() + at, std::min<std::size_t>(3, text.size() - at));
    close_fd(fd);
}

struct contract_case {
    bool x10;
    bool from_buffer;
    bool pipe;
};

std::string contract_name(const contract_case& c) {
    return std::string(c.x10 ? "x10" : "x11") + (c.from_buffer ? "_from_buffer" : "_by_character") +
           (c.pipe ? "_pipe" : "_file");
}

std::string contract_test_name(const testing::TestParamInfo<contract_case>& param) {
    return contract_name(param.param);
}

void PrintTo(const contract_case& c, std::ostream* os) {
    *os << contract_name(c);
}

class stream_contract : public testing::TestWithParam<contract_case> {};

TEST_P(stream_contract, stops_right_after_the_last_value) {
    const contract_case& c = GetParam();
    xbm_use_stream_buffer(c.from_buffer);
    for (int offset = -14; offset <= 14; ++offset) {
        auto end = static_cast<std::size_t>(static_cast<long>(buffer_size) + offset);
        std::vector<unsigned char> expected;
        std::string text = bitmap_ending_at(c.x10, end, &expected);

        std::FILE* stream = nullptr;
        std::thread feeder;
        if (c.pipe) {
            int ends[2];
            ASSERT_EQ(make_pipe(ends), 0);
            stream = fdopen(ends[0], "rb");
            feeder = std::thread(feed, ends[1], text, buffer_size);
        } else {
            stream = std::tmpfile();
        }
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(std::setvbuf(stream, nullptr, _IOFBF, buffer_size), 0);
        if (!c.pipe) {
            std::fwrite(text.data(), 1, text.size(), stream);
            std::rewind(stream);
        }

        xbm_reading result = read_whole_stream(stream);
        EXPECT_EQ(result.message, "") << "offset " << offset;
        EXPECT_EQ(result.data, expected) << "offset " << offset;
        EXPECT_EQ(std::getc(stream), 'Z') << "offset " << offset;
        if (feeder.joinable()) feeder.join();
        std::fclose(stream);
    }
    xbm_use_stream_buffer(true);
}

INSTANTIATE_TEST_SUITE_P(
    both_forms_both_ways, stream_contract,
    testing::Values(contract_case{false, true, false}, contract_case{false, false, false},
                    contract_case{true, true, false}, contract_case{true, false, false},
                    contract_case{false, true, true}, contract_case{false, false, true},
                    contract_case{true, true, true}, contract_case{true, false, true}),
    contract_test_name);

} // namespace
