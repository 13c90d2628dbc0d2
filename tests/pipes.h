// Pipes for the tests: a stream that cannot be set back, fed by a thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(_WIN32)
inline int make_pipe(int ends[2]) {
    return _pipe(ends, 1 << 16, _O_BINARY);
}
inline void write_fd(int fd, const char* bytes, std::size_t count) {
    _write(fd, bytes, static_cast<unsigned>(count));
}
inline void close_fd(int fd) {
    _close(fd);
}
#else
inline int make_pipe(int ends[2]) {
    return pipe(ends);
}
inline void write_fd(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written <= 0) return;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}
inline void close_fd(int fd) {
    close(fd);
}
#endif

// Feeds a pipe the first `boundary` bytes of `text` at once and, if that
// is not all, waits for the reader to drain them and feeds the rest three
// bytes at a time; then closes it.
inline void feed(int fd, const std::string& text, std::size_t boundary) {
    boundary = std::min(boundary, text.size());
    write_fd(fd, text.data(), boundary);
    if (boundary < text.size()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t at = boundary; at < text.size(); at += 3)
        write_fd(fd, text.data() + at, std::min<std::size_t>(3, text.size() - at));
    close_fd(fd);
}

// A pipe holds at least this much written into it with no reader.
constexpr std::size_t pipe_room = 4096;

// A stream reading a pipe fed with `text` (as feed() does): by *feeder, or,
// for a text that fits at once, before it returns; null if no pipe can be
// made.  The caller joins the feeder if it runs, then closes the stream.
inline std::FILE* pipe_of(const std::string& text, std::size_t boundary, std::thread* feeder) {
    int ends[2];
    if (make_pipe(ends) != 0) return nullptr;
    std::FILE* stream = fdopen(ends[0], "rb");
    if (stream == nullptr) {
        close_fd(ends[0]);
        close_fd(ends[1]);
        return nullptr;
    }
    if (text.size() <= pipe_room && boundary >= text.size())
        feed(ends[1], text, boundary);
    else
        *feeder = std::thread(feed, ends[1], text, boundary);
    return stream;
}
