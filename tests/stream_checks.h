// The reader and its stream, checked without a test framework, so that the
// GoogleTest suite and the small test program of a build without GoogleTest
// (newlib's) run the same checks.
//
// The stream must be left right after the image's last value (X11: after
// the one character that ended it; X10: after its fourth digit), whichever
// way the values were read, wherever the stream's buffer or a block read
// ahead happens to end, whatever the stream's buffering, and with a
// character put back into the stream before the reader ran.
#pragma once

#include "reading.h"
#include "stream_reader.h"

#include <cstdio>
#include <string>
#include <vector>

// The way to a stream's buffer that this C library must get: known from
// the library's own macros, and for musl, which has none, from its build
// (EXPECTED_STREAM_UNIT).  Empty where the library hides its streams
// (Windows' Universal CRT), null where nothing is known.
inline const char* expected_stream_unit() {
#if defined(EXPECTED_STREAM_UNIT)
    return EXPECTED_STREAM_UNIT;
#elif defined(__GLIBC__)
    return "glibc";
#elif defined(_WIN32) && defined(_UCRT)
    return "";
#elif defined(_WIN32)
    return "msvcrt";
#elif defined(__NEWLIB__) || defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) ||  \
    defined(__DragonFly__)
    return "BSD stdio";
#else
    return nullptr;
#endif
}

inline const char* way_name(stream_way way) {
    switch (way) {
    case stream_way::buffer:
        return "the stream's buffer";
    case stream_way::read_ahead:
        return "reading ahead";
    case stream_way::characters:
        break;
    }
    return "characters";
}

// Sets the reader to take `way` where the C library and the stream allow:
// the stream's buffer (the default), the portable way (reading ahead where
// the stream can be set back), or a character at a time.
inline void ask_for(stream_way way) {
    xbm_use_stream_buffer(way != stream_way::characters);
    xbm_use_portable_reading(way == stream_way::read_ahead);
}

// The way a reading asked to take `way` does take.
inline stream_way way_taken(stream_way asked, bool can_set_back) {
    if (asked == stream_way::buffer && stream_buffer_library() != nullptr)
        return stream_way::buffer;
    return asked != stream_way::characters && can_set_back ? stream_way::read_ahead
                                                           : stream_way::characters;
}

enum class buffering { full, line, none };

inline const char* buffering_name(buffering mode) {
    return mode == buffering::full ? "full" : mode == buffering::line ? "line" : "none";
}

// A stream's buffer, where it has one, is of this size and the test's own,
// so that its boundaries are known.
constexpr std::size_t test_buffer_size = 4096;

inline bool set_buffering(std::FILE* stream, buffering mode, char* storage) {
    int kind = mode == buffering::full ? _IOFBF : mode == buffering::line ? _IOLBF : _IONBF;
    return std::setvbuf(stream, mode == buffering::none ? nullptr : storage, kind,
                        test_buffer_size) == 0;
}

// A bitmap 16 pixels wide: its header, and as many values as it needs.
constexpr int contract_height(bool x10) {
    return x10 ? 400 : 280;
}

inline std::string contract_header(bool x10) {
    return "#define s_width 16\n#define s_height " + std::to_string(contract_height(x10)) +
           (x10 ? "\nstatic short s_bits[] = {\n" : "\nstatic char s_bits[] = {\n");
}

// The whole text, whose last value ends at `end` (just past the character
// that must be consumed last) and is followed by 'Z': blank lines between
// the declaration and the values move it there.  The image goes to *data.
inline std::string contract_bitmap(bool x10, std::size_t end, std::vector<unsigned char>* data) {
    std::string values = "   ";
    data->clear();
    int count = x10 ? contract_height(x10) : 2 * contract_height(x10);
    for (int i = 0; i < count; ++i) {
        unsigned value = (static_cast<unsigned>(i) * 2654435761u >> 7) & (x10 ? 0xffffu : 0xffu);
        char text[16];
        (void)std::snprintf(text, sizeof text, x10 ? "0x%04x" : "0x%02x", value);
        values += text;
        if (i + 1 < count) values += (i % 12 == 11) ? ",\n   " : ", ";
        data->push_back(static_cast<unsigned char>(value & 0xff));
        if (x10) data->push_back(static_cast<unsigned char>(value >> 8));
    }
    // X11: the brace ends the last value and is consumed with it.  Text
    // follows, so that the stream holds bytes beyond the last value.
    values += x10 ? "Z};\n" : "}Z;\n";
    values += std::string(64, '\n');
    std::string header = contract_header(x10);
    std::size_t last_end = header.size() + values.find('Z');
    std::size_t padding = end > last_end ? end - last_end : 0;
    return header + std::string(padding, '\n') + values;
}

// Reads the image from `stream`, positioned at its start, and checks it:
// the image, the way taken, the next character ('Z') and, where the stream
// has one, its position.  Returns what is wrong, or an empty text.
inline std::string check_reading(std::FILE* stream, const std::vector<unsigned char>& expected,
                                 stream_way way, long position) {
    xbm_reading result = read_whole_stream(stream);
    if (!result.message.empty()) return "the reader says \"" + result.message + "\"";
    if (result.data != expected) return "the image differs";
    if (stream_reader_last_way() != way)
        return std::string("read by ") + way_name(stream_reader_last_way()) + ", not by " +
               way_name(way);
    if (position >= 0 && result.consumed != position)
        return "the stream is at " + std::to_string(result.consumed) + ", not at " +
               std::to_string(position);
    int next = std::getc(stream);
    if (next != 'Z') return "the stream goes on with " + std::to_string(next) + ", not with 'Z'";
    return "";
}

// Where a buffer or block boundary lies for `way`, counted from the start
// of the text: the test's stream buffer, or the end of the first block
// read ahead from the start of the values.
inline std::size_t boundary_for(bool x10, stream_way way) {
    return way == stream_way::read_ahead ? contract_header(x10).size() + stream_read_ahead_size
                                         : test_buffer_size;
}

// The last value's end, around a boundary: just before, across and just
// after it, and further after, so that the boundary falls among the values.
inline std::vector<std::size_t> ends_around(std::size_t boundary) {
    std::vector<std::size_t> ends;
    for (int offset = -14; offset <= 14; ++offset)
        ends.push_back(static_cast<std::size_t>(static_cast<long>(boundary) + offset));
    for (std::size_t further : {std::size_t{100}, std::size_t{1000}, std::size_t{2000}})
        ends.push_back(boundary + further);
    return ends;
}

// A temporary file holding `text`, positioned at its start, with the
// buffering given (`storage` being its buffer); null on failure.
inline std::FILE* file_of(const std::string& text, buffering mode, char* storage) {
    std::FILE* stream = scratch_file();
    if (stream == nullptr) return nullptr;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
        std::fseek(stream, 0, SEEK_SET) != 0 || !set_buffering(stream, mode, storage)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

// The stream contract on files, for one form, way asked and buffering:
// every failure, one a line.
inline std::string check_file_contract(bool x10, stream_way asked, buffering mode) {
    static char storage[test_buffer_size];
    stream_way way = way_taken(asked, true);
    std::string failures;
    ask_for(asked);
    for (std::size_t end : ends_around(boundary_for(x10, way))) {
        std::vector<unsigned char> expected;
        std::string text = contract_bitmap(x10, end, &expected);
        std::FILE* stream = text.find('Z') == end ? file_of(text, mode, storage) : nullptr;
        std::string failure = stream == nullptr
                                  ? "no such text, or no temporary file"
                                  : check_reading(stream, expected, way, static_cast<long>(end));
        if (stream != nullptr) std::fclose(stream);
        if (!failure.empty())
            failures += "last value ending at " + std::to_string(end) + ": " + failure + "\n";
    }
    ask_for(stream_way::buffer);
    return failures;
}

// A character put back with ungetc before the reader runs is read as the
// input's first: the file starts with 'Q' where the bitmap has '#', and
// once the 'Q' is read, '#' is put back in its place, a byte in the
// stream's buffer that is not the file's; or the '#' itself is read and
// put back.  The image must be read and the stream left after its last
// value, at the same position as without the detour.
inline std::string check_put_back(bool x10, stream_way asked, buffering mode, bool same_character) {
    static char storage[test_buffer_size];
    std::vector<unsigned char> expected;
    std::string text = contract_bitmap(x10, boundary_for(x10, stream_way::buffer) + 5, &expected);
    std::string file = text;
    if (!same_character) file[0] = 'Q';
    std::FILE* stream = file_of(file, mode, storage);
    if (stream == nullptr) return "no temporary file";
    std::string failure;
    if (std::getc(stream) != file[0] || std::ungetc('#', stream) != '#') {
        failure = "getc or ungetc failed";
    } else {
        ask_for(asked);
        failure = check_reading(stream, expected, way_taken(asked, true),
                                static_cast<long>(text.find('Z')));
        ask_for(stream_way::buffer);
    }
    std::fclose(stream);
    return failure;
}
