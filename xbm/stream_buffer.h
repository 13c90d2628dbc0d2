// Access to the bytes a C stream has already read into its buffer.
//
// This is the one place that knows which C library the program runs on.
// Each implementation uses only the FILE fields that the library's own
// public header uses in its inline character read, so it relies on nothing
// that header does not already rely on:
//
//   glibc                        _IO_read_ptr, _IO_read_end  (getc_unlocked)
//   Windows C runtime msvcrt     _ptr, _cnt                  (_getc_nolock)
//   BSD stdio (macOS, FreeBSD,   _p, _r                      (__sgetc)
//     OpenBSD, NetBSD, DragonFly)
//   musl                         __freadptr, __freadptrinc   (<stdio_ext.h>,
//                                                             offered for this)
//   anything else                no access: the reader reads a character at a time
//
// The program has one thread, so characters are read without locking.
#pragma once

#include <cstddef>
#include <cstdio>

// The C library whose buffer this unit reaches ("glibc", "msvcrt",
// "BSD stdio", "musl"), or null when it gives no access.
const char* stream_buffer_library();

// The unread bytes `stream` holds: their address, and their count in
// *available.  Null with *available 0 when it holds none or the C library
// gives no access.  The stream must have been read from, not written to,
// since it was last positioned.
const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available);

// Marks the first `count` of those bytes as read; `count` is at most what
// stream_buffered_bytes reported.
void stream_consume(std::FILE* stream, std::size_t count);

// The next character, as getc gives it, without taking the stream's lock.
inline int stream_getc(std::FILE* stream) {
#if defined(_WIN32)
    return _getc_nolock(stream);
#elif defined(__unix__) || defined(__APPLE__)
    return getc_unlocked(stream);
#else
    return std::getc(stream);
#endif
}
