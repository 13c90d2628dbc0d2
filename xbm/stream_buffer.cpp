#include "stream_buffer.h"

#if defined(__GLIBC__)

const char* stream_buffer_library() {
    return "glibc";
}

const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available) {
    if (stream->_IO_read_ptr >= stream->_IO_read_end) {
        *available = 0;
        return nullptr;
    }
    *available = static_cast<std::size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
    return reinterpret_cast<const unsigned char*>(stream->_IO_read_ptr);
}

void stream_consume(std::FILE* stream, std::size_t count) {
    stream->_IO_read_ptr += count;
}

#elif defined(_WIN32) && !defined(_UCRT)

// msvcrt: _cnt counts the bytes left from _ptr on; _getc_nolock takes one
// by decrementing _cnt and advancing _ptr.
const char* stream_buffer_library() {
    return "msvcrt";
}

const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available) {
    if (stream->_cnt <= 0) {
        *available = 0;
        return nullptr;
    }
    *available = static_cast<std::size_t>(stream->_cnt);
    return reinterpret_cast<const unsigned char*>(stream->_ptr);
}

void stream_consume(std::FILE* stream, std::size_t count) {
    stream->_ptr += count;
    stream->_cnt -= static_cast<int>(count);
}

#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || \
    defined(__DragonFly__)

// BSD stdio: _r counts the bytes left from _p on; getc takes one by
// decrementing _r and advancing _p (__sgetc).  DragonFly's FILE is opaque
// but for a public head that holds the two.
namespace {

#if defined(__DragonFly__)
using bsd_file = struct __FILE_public;
#else
using bsd_file = std::FILE;
#endif

bsd_file* bsd(std::FILE* stream) {
    return reinterpret_cast<bsd_file*>(stream);
}

} // namespace

const char* stream_buffer_library() {
    return "BSD stdio";
}

const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available) {
    if (bsd(stream)->_r <= 0) {
        *available = 0;
        return nullptr;
    }
    *available = static_cast<std::size_t>(bsd(stream)->_r);
    return bsd(stream)->_p;
}

void stream_consume(std::FILE* stream, std::size_t count) {
    bsd(stream)->_p += count;
    bsd(stream)->_r -= static_cast<decltype(bsd(stream)->_r)>(count);
}

#elif defined(HAVE___FREADPTR)

// musl offers the buffer through two functions of its own, which the build
// looks for (HAVE___FREADPTR); getc_unlocked reads the same bytes.
#include <stdio_ext.h>

const char* stream_buffer_library() {
    return "musl";
}

const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available) {
    *available = 0; // left as it is when the stream holds no bytes
    return reinterpret_cast<const unsigned char*>(__freadptr(stream, available));
}

void stream_consume(std::FILE* stream, std::size_t count) {
    __freadptrinc(stream, count);
}

#else

const char* stream_buffer_library() {
    return nullptr;
}

const unsigned char* stream_buffered_bytes(std::FILE*, std::size_t* available) {
    *available = 0;
    return nullptr;
}

void stream_consume(std::FILE*, std::size_t) {}

#endif
