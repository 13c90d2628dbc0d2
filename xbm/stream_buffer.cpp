#include "stream_buffer.h"

#if defined(__GLIBC__)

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

#else

const unsigned char* stream_buffered_bytes(std::FILE*, std::size_t* available) {
    *available = 0;
    return nullptr;
}

void stream_consume(std::FILE*, std::size_t) {}

#endif
