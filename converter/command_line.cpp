/*
 * Reads the whole bitmap into memory and closes the input before any output is written. Both
 * platform entries share this one run, Windows after turning its arguments into UTF-8.
 */
#include "driver.h"
#include "ostrel.h"
#include "xbm.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One run, from the command line's arguments: UTF-8 on Windows, the
// system's bytes elsewhere.
[[noreturn]] void convert(int argc, char* argv[]) {
    // Takes argc by address and may change it, so the count is tested only afterwards.
    pbm_init(&argc, argv);
    if (argc > 2) pm_usage("[bitmapfile]");
    std::FILE* input = argc == 2 ? pm_openr(argv[1]) : stdin;

    int width = 0;
    int height = 0;
    unsigned char* data = nullptr;
    xbm_read(input, &width, &height, &data);
    pm_close(input);

    write_packed_bitmap(stdout, width, height, data);
    pm_close(stdout);
    std::exit(0);
}

} // namespace

#if defined(_WIN32)
void convert_command_line(int argc, wchar_t* argv[]) {
    char** utf8 = nullptr;
    pm_utf8_arguments(argc, argv, &utf8);
    convert(argc, utf8);
}
#else
void convert_command_line(int argc, char* argv[]) {
    convert(argc, argv);
}
#endif
