// xbm2pbm: converts an X bitmap to a PBM image on standard output.
#include "driver.h"

// On Windows the entry is wmain (linked with -municode), which takes the
// arguments as the C library splits them, in UTF-16.
#if defined(_WIN32)
int wmain(int argc, wchar_t* argv[]) {
    convert_command_line(argc, argv);
}
#else
int main(int argc, char* argv[]) {
    convert_command_line(argc, argv);
}
#endif
