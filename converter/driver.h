// The conversion driver: packed bitmap in, PBM image out.
#pragma once

#include <cstdio>

// Writes a packed bitmap (as xbm_read returns it: `height` rows of
// (width + 7) / 8 bytes, least significant bit leftmost, set bit black) to
// `out` as a PBM image, expanding one row at a time into a single reused row
// buffer.  Write errors end the run through the PBM writer.
void write_packed_bitmap(std::FILE* out, int width, int height, const unsigned char* data);

// The whole run, from the arguments as the program's entry receives them
// (wmain's UTF-16 ones on Windows, main's elsewhere): the bitmap named, or
// standard input, converted to a PBM image on standard output.  Ends the
// process, with status 0 after a conversion.
#if defined(_WIN32)
[[noreturn]] void convert_command_line(int argc, wchar_t* argv[]);
#else
[[noreturn]] void convert_command_line(int argc, char* argv[]);
#endif
