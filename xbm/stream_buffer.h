// Access to the bytes a C stream has already read into its buffer.
//
// This is the one place that knows the C library.  What it uses is what
// the build found the compiler can see (xbm/CMakeLists.txt), never what
// the system's name suggests, and it takes the first of these:
//
//   __freadptr, __freadptrinc   <stdio_ext.h>, offered for this (musl,
//                               OpenBSD 7.6 and later, ...)
//   _IO_read_ptr, _IO_read_end  glibc's FILE, as its getc_unlocked reads it
//   _ptr, _cnt                  msvcrt's FILE, as its _getc_nolock reads it
//   _p, _r                      BSD stdio's FILE (macOS, the BSDs, newlib),
//                               as its __sgetc reads it; on DragonFly in
//                               the public head of a hidden FILE
//   nothing                     no access: the reader reads ahead itself
//                               (stream_reader.h)
//
// Each uses only what the library's own public header uses, so it relies
// on nothing that header does not already rely on.  The program has one
// thread, so characters are read without locking where the library allows.
#pragma once

#include <cstddef>
#include <cstdio>

// The way this unit reaches a stream's buffer ("__freadptr", "glibc",
// "msvcrt", "BSD stdio"), or null when the C library gives no access.
const char* stream_buffer_library();

// The unread bytes `stream` holds: their address, and their count in
// *available.  Null with *available 0 when it holds none or the C library
// gives no access.  The stream must have been read from, not written to,
// since it was last positioned.
const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available);

// Marks the first `count` of those bytes as read; `count` is at most what
// stream_buffered_bytes reported.
void stream_consume(std::FILE* stream, std::size_t count);

// The next character, as getc gives it, without taking the stream's lock
// where the C library has a read for that.
inline int stream_getc(std::FILE* stream) {
#if defined(HAVE_GETC_UNLOCKED)
    return getc_unlocked(stream);
#elif defined(HAVE__GETC_NOLOCK)
    return _getc_nolock(stream);
#else
    return std::getc(stream);
#endif
}
