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
