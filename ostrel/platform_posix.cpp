// ostrel on systems without a text mode: arguments, names and messages are
// bytes, passed on as they come.
#include "platform.h"

#include <cerrno>

#include <limits>

#include <sys/stat.h>
#include <sys/types.h>
#if defined(HAVE_FILENO_FSTAT)
#include <unistd.h>
#endif

void platform_start() {}

void platform_program_name(char* /*base*/) {}

std::FILE* platform_open(const char* name) {
    return std::fopen(name, "rb");
}

void platform_close_at(std::FILE* stream, long long position) {
#if defined(HAVE_FILENO_FSTAT)
    // A copy of the descriptor shares the file's offset and outlives the
    // stream: the offset is set once closing has done whatever it does.
    int kept = dup(fileno(stream));
    (void)std::fclose(stream);
    if (kept < 0) return;
    if (position <= std::numeric_limits<off_t>::max())
        (void)lseek(kept, static_cast<off_t>(position), SEEK_SET);
    (void)close(kept);
#else
    // Flushing an input stream sets its file's offset to the stream's
    // position where the file can seek, and leaves nothing read ahead.
    (void)position;
    (void)std::fflush(stream);
    (void)std::fclose(stream);
#endif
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
