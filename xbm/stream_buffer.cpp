#include "stream_buffer.h"

#if defined(HAVE___FREADPTR)

// Offered for this: __freadptr gives the unread bytes and leaves the count
// alone when there are none; __freadptrinc consumes them.
#include <stdio_ext.h>

const char* stream_buffer_library() {
    return "__freadptr";
}

const unsigned char* stream_buffered_bytes(std::FILE* stream, std::size_t* available) {
    *available = 0;
    return reinterpret_cast<const unsigned char*>(__freadptr(stream, available));
}

void stream_consume(std::FILE* stream, std::size_t count) {
    __freadptrinc(stream, count);
}

#elif defined(HAVE_GLIBC_FILE_FIELDS)

// glibc: the bytes from _IO_read_ptr up to _IO_read_end are unread.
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

#elif defined(HAVE_MSVCRT_FILE_FIELDS)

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

#elif defined(HAVE_BSD_FILE_FIELDS) || defined(HAVE_BSD_FILE_PUBLIC)

// BSD stdio: _r counts the bytes left from _p on; getc takes one by
// decrementing _r and advancing _p (__sgetc).  A character put back with
// ungetc, where it cannot go back into the buffer, is in a small buffer of
// its own, which _p and _r then describe until it is used up.
namespace {

#if defined(HAVE_BSD_FILE_FIELDS)
using bsd_file = std::FILE;
#else
using bsd_file = struct __FILE_public;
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
