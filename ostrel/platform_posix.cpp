// ostrel on systems without a text mode: arguments, names and messages are
// bytes, passed on as they come.
#include "platform.h"

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

void platform_start() {}

void platform_program_name(char* /*base*/) {}

std::FILE* platform_open(const char* name) {
    return std::fopen(name, "rb");
}

bool platform_is_directory(const char* name) {
    struct stat status {};
    return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

int platform_write_error() {
    return errno;
}

void platform_report(const char* line) {
    // A report that cannot be written has nowhere else to go; the exit
    // status still tells.
    (void)std::fputs(line, stderr);
}
