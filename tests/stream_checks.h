// The reader and its stream, checked without a test framework, so that the
// GoogleTest suite and the small test program of a build without GoogleTest
// (newlib's) run the same checks.
//
// The stream must be left right after the image's last value (X11: after
// the one character that ended it; X10: after its fourth digit), whichever
// way the values were read, wherever the stream's buffer or a block read
// ahead happens to end, whatever the stream's buffering, in text mode as in
// binary, with a character put back into the stream before the reader ran,
// and with the image 3 GiB into its file; and once pm_close has closed it,
// its file must be left where the stream stood.
#pragma once

#include "reading.h"
#include "stream_reader.h"

#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#if defined(HAVE_FILENO_FSTAT)
#include <unistd.h>
#endif
#endif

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

// How a file is opened: as it is, or in text mode, with CR LF line ends,
// as fopen(name, "r") opens it.  Only Windows' C libraries translate
// there (CR LF becomes LF); elsewhere text mode is binary mode.
enum class opening { binary, text };

inline const char* opening_name(opening how) {
    return how == opening::text ? "text" : "binary";
}

#if defined(_WIN32)
constexpr bool text_mode_translates = true;
#else
constexpr bool text_mode_translates = false;
#endif

// The way a reading asked to take `way` does take, on a stream that can be
// set back (a regular file) or not, opened `how`: a stream whose text is
// translated is never read ahead.
inline stream_way way_taken(stream_way asked, bool can_set_back,
                            opening how = opening::binary) {
    if (asked == stream_way::buffer && stream_buffer_library() != nullptr)
        return stream_way::buffer;
    bool translated = how == opening::text && text_mode_translates;
    return asked != stream_way::characters && can_set_back && !translated
               ? stream_way::read_ahead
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

inline const char* line_end(opening how) {
    return how == opening::text ? "\r\n" : "\n";
}

inline std::string contract_header(bool x10, opening how = opening::binary) {
    std::string end = line_end(how);
    return "#define s_width 16" + end + "#define s_height " +
           std::to_string(contract_height(x10)) + end +
           (x10 ? "static short s_bits[] = {" : "static char s_bits[] = {") + end;
}

// The whole text, with the line ends of `how`, whose last value ends at
// `end` (just past the character that must be consumed last) and is
// followed by 'Z': blank lines (and a blank) between the declaration and
// the values move it there.  The image goes to *data.
inline std::string contract_bitmap(bool x10, std::size_t end, std::vector<unsigned char>* data,
                                   opening how = opening::binary) {
    std::string newline = line_end(how);
    std::string values = "   ";
    data->clear();
    int count = x10 ? contract_height(x10) : 2 * contract_height(x10);
    for (int i = 0; i < count; ++i) {
        unsigned value = (static_cast<unsigned>(i) * 2654435761u >> 7) & (x10 ? 0xffffu : 0xffu);
        char text[16];
        (void)std::snprintf(text, sizeof text, x10 ? "0x%04x" : "0x%02x", value);
        values += text;
        if (i + 1 < count) values += (i % 12 == 11) ? "," + newline + "   " : ", ";
        data->push_back(static_cast<unsigned char>(value & 0xff));
        if (x10) data->push_back(static_cast<unsigned char>(value >> 8));
    }
    // X11: the brace ends the last value and is consumed with it.  Text
    // follows, so that the stream holds bytes beyond the last value.
    values += (x10 ? "Z};" : "}Z;") + newline;
    for (int i = 0; i < 64; ++i) values += newline;
    std::string header = contract_header(x10, how);
    std::size_t last_end = header.size() + values.find('Z');
    std::size_t padding = end > last_end ? end - last_end : 0;
    std::string blank_lines(padding % newline.size(), ' ');
    for (std::size_t i = 0; i < padding / newline.size(); ++i) blank_lines += newline;
    return header + blank_lines + values;
}

// Reads the image from `stream`, positioned at its start, and checks it:
// the image, the way taken, the next character ('Z') and, where the stream
// has one, its position.  Returns what is wrong, or an empty text.
inline std::string check_reading(std::FILE* stream, const std::vector<unsigned char>& expected,
                                 stream_way way, stream_position position) {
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

// Closes the stream as the program closes its input, with pm_close, and
// checks that its file's offset is left at `position`, where whoever reads
// the file next starts.  Where no copy of the descriptor can be kept to
// look at the offset (newlib's), the stream is only closed.  Returns what
// is wrong, or an empty text.
inline std::string close_leaves_file_at(std::FILE* stream, stream_position position) {
#if defined(_WIN32)
    int kept = _dup(_fileno(stream));
    pm_close(stream);
    if (kept < 0) return "";
    stream_position offset = _lseeki64(kept, 0, SEEK_CUR);
    _close(kept);
#elif defined(HAVE_FILENO_FSTAT)
    int kept = dup(fileno(stream));
    pm_close(stream);
    if (kept < 0) return "";
    stream_position offset = lseek(kept, 0, SEEK_CUR);
    close(kept);
#else
    pm_close(stream);
    stream_position offset = position;
#endif
    if (offset == position) return "";
    return "closed, its file is at " + std::to_string(offset) + ", not at " +
           std::to_string(position);
}

// Reads the image with check_reading, then closes the stream with pm_close,
// which must leave its file right after the 'Z' that check_reading read.
inline std::string check_reading_and_close(std::FILE* stream,
                                           const std::vector<unsigned char>& expected,
                                           stream_way way, stream_position position) {
    std::string failure = check_reading(stream, expected, way, position);
    if (!failure.empty()) {
        std::fclose(stream);
        return failure;
    }
    return close_leaves_file_at(stream, position + 1);
}

// Where a buffer or block boundary lies for `way`, counted from the start
// of the file: the end of the test's stream buffer, or of the first block
// read ahead, which ends where the file's first block does.
inline std::size_t boundary_for(stream_way way) {
    return way == stream_way::read_ahead ? stream_read_ahead_size : test_buffer_size;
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

// A file that ends exactly where its `blocks`-th block read ahead ends:
// complete, its last value's last character the file's last byte, or cut
// one character short of it, right after a value that needs one more.
// *expected is the complete one's image.
inline std::string block_end_bitmap(bool x10, std::size_t blocks, bool complete,
                                    std::vector<unsigned char>* expected) {
    std::size_t size = blocks * stream_read_ahead_size;
    std::string text = contract_bitmap(x10, complete ? size : size + 1, expected);
    text.resize(size);
    return text;
}

// Reads such a file from `stream`, at its start, reading ahead: the
// complete one gives its image and leaves the stream at the file's end; the
// cut one ends the run with the read error, for the read that finds no
// more bytes is the end of the input, never a block.  Returns what is
// wrong, or an empty text.
inline std::string check_block_end(std::FILE* stream, bool complete,
                                   const std::vector<unsigned char>& expected) {
    ask_for(stream_way::read_ahead);
    xbm_reading result = read_whole_stream(stream);
    ask_for(stream_way::buffer);
    if (stream_reader_last_way() != stream_way::read_ahead)
        return std::string("read by ") + way_name(stream_reader_last_way());
    std::string wanted = complete ? "" : xbm_msg_eof;
    if (result.message != wanted)
        return "the reader says \"" + result.message + "\", not \"" + wanted + "\"";
    if (complete && result.data != expected) return "the image differs";
    if (complete && std::getc(stream) != EOF) return "the stream goes on after the file's end";
    return "";
}

// Puts a stream, at the start of its file and not yet read, into the mode
// `how` asks for, as fopen would have opened it; false on failure.
inline bool set_opening(std::FILE* stream, opening how) {
#if defined(_WIN32)
    return _setmode(_fileno(stream), how == opening::text ? _O_TEXT : _O_BINARY) != -1;
#else
    (void)stream;
    (void)how;
    return true;
#endif
}

// A temporary file holding `text`, positioned at its start, opened `how`,
// with the buffering given (`storage` being its buffer); null on failure.
inline std::FILE* file_of(const std::string& text, buffering mode, char* storage,
                          opening how = opening::binary) {
    std::FILE* stream = scratch_file();
    if (stream == nullptr) return nullptr;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
        std::fseek(stream, 0, SEEK_SET) != 0 || !set_opening(stream, how) ||
        !set_buffering(stream, mode, storage)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

// The stream contract on files, for one form, way asked, buffering and
// opening: every failure, one a line.
inline std::string check_file_contract(bool x10, stream_way asked, buffering mode, opening how) {
    static char storage[test_buffer_size];
    stream_way way = way_taken(asked, true, how);
    std::string failures;
    ask_for(asked);
    for (std::size_t end : ends_around(boundary_for(way))) {
        std::vector<unsigned char> expected;
        std::string text = contract_bitmap(x10, end, &expected, how);
        std::FILE* stream = text.find('Z') == end ? file_of(text, mode, storage, how) : nullptr;
        std::string failure = stream == nullptr ? "no such text, or no temporary file"
                                                : check_reading_and_close(
                                                      stream, expected, way,
                                                      static_cast<stream_position>(end));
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
inline std::string check_put_back(bool x10, stream_way asked, buffering mode, opening how,
                                  bool same_character) {
    static char storage[test_buffer_size];
    std::vector<unsigned char> expected;
    std::string text =
        contract_bitmap(x10, boundary_for(stream_way::buffer) + 5, &expected, how);
    std::string file = text;
    if (!same_character) file[0] = 'Q';
    std::FILE* stream = file_of(file, mode, storage, how);
    if (stream == nullptr) return "no temporary file";
    if (std::getc(stream) != file[0] || std::ungetc('#', stream) != '#') {
        std::fclose(stream);
        return "getc or ungetc failed";
    }
    ask_for(asked);
    std::string failure = check_reading_and_close(stream, expected, way_taken(asked, true, how),
                                                  static_cast<stream_position>(text.find('Z')));
    ask_for(stream_way::buffer);
    return failure;
}

// Where the image stands in the far check: 3 GiB into its file, beyond
// any position a 32-bit number holds.
constexpr stream_position far_offset = stream_position{3} << 30;

// Asks for a file with holes where the file system must be asked
// (Windows'); elsewhere a file written past its end gets them where its
// file system has them.  False when it cannot be had.
inline bool ask_for_holes(std::FILE* stream) {
#if defined(_WIN32)
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD returned = 0;
    return handle != INVALID_HANDLE_VALUE &&
           DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                           nullptr) != 0;
#else
    (void)stream;
    return true;
#endif
}

// Whether the file takes far less room than its size: its gigabytes were
// never written, and are holes.
inline bool has_holes(std::FILE* stream) {
#if defined(HAVE_FILENO_FSTAT) && !defined(_WIN32)
    struct stat status {};
    constexpr long long most = 64LL << 20;
    return fstat(fileno(stream), &status) == 0 && status.st_blocks < most / 512;
#else
    (void)stream;
    return true;
#endif
}

// The stream contract 3 GiB into a file with holes: the caller seeks to
// the image and calls the reader, which must read it and leave the stream
// after its last value, where the position says.  The image ends within
// the first block read ahead, and past it.  Sets *skipped, and checks
// nothing, where positions have fewer than 64 bits or the file system
// makes no holes.
inline std::string check_far_position(bool x10, stream_way asked, std::string* skipped) {
    static char storage[test_buffer_size];
    if (stream_position_bits() < 64) {
        *skipped = "the C library's positions have " + std::to_string(stream_position_bits()) +
                   " bits";
        return "";
    }
    std::string failures;
    for (std::size_t end : {std::size_t{0}, stream_read_ahead_size + 100}) {
        std::vector<unsigned char> expected;
        std::string text = contract_bitmap(x10, end, &expected);
        std::FILE* stream = scratch_file();
        if (stream == nullptr) return "no temporary file";
        std::string failure;
        if (!ask_for_holes(stream)) {
            *skipped = "the file system makes no files with holes";
        } else if (!stream_seek(stream, far_offset) ||
                   std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
                   std::fflush(stream) != 0) {
            failure = "cannot write 3 GiB into a file";
        } else if (!has_holes(stream)) {
            *skipped = "the file system makes no files with holes";
        } else if (!stream_seek(stream, far_offset) ||
                   !set_buffering(stream, buffering::full, storage)) {
            failure = "cannot seek back to 3 GiB";
        } else {
            ask_for(asked);
            failure = check_reading(stream, expected, way_taken(asked, true),
                                    far_offset + static_cast<stream_position>(text.find('Z')));
            ask_for(stream_way::buffer);
        }
        std::fclose(stream);
        if (!skipped->empty()) return "";
        if (!failure.empty())
            failures += "last value ending 3 GiB + " + std::to_string(text.find('Z')) + ": " +
                        failure + "\n";
    }
    return failures;
}
