// The X bitmap (XBM) reader.
#pragma once

#include <cstdio>

// Reads one X bitmap, in the X11 form (8-bit values) or the older X10 form
// (16-bit values), from `stream` and returns it packed: *height rows, top
// first, each starting on a byte boundary and taking (*width + 7) / 8 bytes,
// the least significant bit of a byte being its leftmost pixel and a set bit
// a black one.  The buffer comes from pm_allocimage (malloc, or on Linux
// posix_memalign for a large image) and belongs to the caller, who releases
// it with free; it is never a null pointer, even for an empty image.
//
// The stream is read no further than the end of the last value the image
// needs.  Any problem with the input is reported through pm_error, which ends
// the run: the function returns only with a complete image.
void xbm_read(std::FILE* stream, int* width, int* height, unsigned char** data);

// For tests: whether values may be decoded straight from the stream's bytes
// in memory (the default) or are always read one character at a time.  The
// result is the same either way.
void xbm_use_stream_buffer(bool enabled);

// For tests and benchmarks: whether to read as on a C library that shows no
// stream's buffer (off by default): a stream that can be set back is read
// ahead into memory of the reader's own, any other a character at a time.
// The result is the same either way.
void xbm_use_portable_reading(bool enabled);

// The messages with which the reader ends a run.
constexpr const char xbm_msg_line_too_long[] = "line too long";
constexpr const char xbm_msg_no_declaration[] =
    "Unable to find a line in the file containing the start of C array declaration "
    "(\"static char\" or whatever)";
constexpr const char xbm_msg_invalid_width[] = "invalid width";
constexpr const char xbm_msg_invalid_height[] = "invalid height";
constexpr const char xbm_msg_dimensions[] = "image dimensions out of range";
constexpr const char xbm_msg_out_of_memory[] = "out of memory";
constexpr const char xbm_msg_eof[] = "EOF / read error";
constexpr const char xbm_msg_syntax[] = "syntax error";
