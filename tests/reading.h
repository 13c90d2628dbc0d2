// What the test programs and the fuzz targets share: an exit hook that turns
// the end of a failed run into an exception, and one whole reading of a
// stream by the X bitmap reader.  No test framework is needed here.
#pragma once

#include "ostrel.h"
#include "ostrel_testing.h"
#include "stream_reader.h"
#include "xbm.h"
#include "xbm_testing.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#endif

// The system's null device, which swallows what is written to it and
// gives nothing to read.
#if defined(_WIN32)
constexpr const char null_device[] = "NUL";
#else
constexpr const char null_device[] = "/dev/null";
#endif

// A temporary file open for reading and writing, removed when it is
// closed; null if none can be made.  Wine's tmpfile() can give two
// processes the same file, and the tests run side by side: on Windows the
// file's name holds the process's number.
inline std::FILE* scratch_file() {
#if defined(_WIN32)
    static unsigned made = 0;
    const char* folder = std::getenv("TEMP");
    char name[1024];
    std::snprintf(name, sizeof name, "%s\\xbm2pbm-%d-%u.tmp", folder != nullptr ? folder : ".",
                  _getpid(), made++);
    int file =
        _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    if (file < 0) return nullptr;
    std::FILE* stream = _fdopen(file, "w+b");
    if (stream == nullptr) _close(file);
    return stream;
#else
    return std::tmpfile();
#endif
}

// Lets a caller survive the end of a run: the exit hook throws instead.  The
// message is copied, since a composed one lives in the reporter's frame.
struct run_ended {
    int status;
    std::string message;
};

[[noreturn]] inline void throw_run_ended(int status, const char* message) {
    throw run_ended{status, message};
}

// The message with which pm_openr ends the run for `name`; empty, the
// stream closed, when it opens.
inline std::string openr_message(const char* name) {
    std::string message;
    pm_set_exit_hook(throw_run_ended);
    try {
        pm_close(pm_openr(name));
    } catch (const run_ended& end) {
        message = end.message;
    }
    pm_set_exit_hook(nullptr);
    return message;
}

// What one call of xbm_read made of a stream.
struct xbm_reading {
    int status = 0;      // the exit status the run would have ended with
    std::string message; // empty when the image was read
    int width = 0;
    int height = 0;
    std::vector<unsigned char> data; // the (width + 7) / 8 * height bytes a caller may read
    long long consumed = 0;          // how far the stream was read
};

inline xbm_reading read_whole_stream(std::FILE* stream) {
    xbm_reading result;
    pm_set_exit_hook(throw_run_ended);
    try {
        unsigned char* data = nullptr;
        xbm_read(stream, &result.width, &result.height, &data);
        std::size_t size = (static_cast<std::size_t>(result.width) + 7) / 8 *
                           static_cast<std::size_t>(result.height);
        result.data.assign(data, data + size);
        if (!stream_tell(stream, &result.consumed)) result.consumed = -1;
        std::free(data);
    } catch (const run_ended& end) {
        result.status = end.status;
        result.message = end.message;
    }
    pm_set_exit_hook(nullptr);
    return result;
}

// The levels of vector instructions this processor runs, plain first.
inline std::vector<pm_simd> simd_levels() {
    std::vector<pm_simd> levels;
    for (pm_simd level : {pm_simd::none, pm_simd::sse2, pm_simd::ssse3, pm_simd::avx2,
                          pm_simd::avx512, pm_simd::neon}) {
        if (pm_simd_runs(level)) levels.push_back(level);
    }
    return levels;
}

inline const char* level_name(pm_simd level) {
    switch (level) {
    case pm_simd::neon:
        return "neon";
    case pm_simd::avx512:
        return "avx512";
    case pm_simd::avx2:
        return "avx2";
    case pm_simd::ssse3:
        return "ssse3";
    case pm_simd::sse2:
        return "sse2";
    case pm_simd::none:
        break;
    }
    return "none";
}

inline bool operator==(const xbm_reading& a, const xbm_reading& b) {
    return a.status == b.status && a.message == b.message && a.width == b.width &&
           a.height == b.height && a.data == b.data && a.consumed == b.consumed;
}
