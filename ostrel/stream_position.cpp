/*
 * Reads and sets a stream's place in its file, counted in bytes from the start, with the 64-bit,
 * off_t or long calls, as the build's macros choose.
 */
#include "stream_position.h"

#include <limits>

#if defined(HAVE_FSEEKO)
#include <sys/types.h>
#endif

#if defined(HAVE__FSEEKI64)

bool stream_tell(std::FILE* stream, stream_position* position) {
    *position = _ftelli64(stream);
    // A failed call gives -1, which is stored in *position all the same: only the result tells.
    return *position >= 0;
}

bool stream_seek(std::FILE* stream, stream_position position) {
    return _fseeki64(stream, position, SEEK_SET) == 0;
}

int stream_position_bits() {
    return 64;
}

#elif defined(HAVE_FSEEKO)

// off_t has 64 bits wherever the build asks for them (_FILE_OFFSET_BITS).
bool stream_tell(std::FILE* stream, stream_position* position) {
    off_t at = ftello(stream);
    *position = at;
    return at >= 0;
}

bool stream_seek(std::FILE* stream, stream_position position) {
    // Checked before the cast, which could turn a place too large for off_t into another one.
    if (position < 0 || position > std::numeric_limits<off_t>::max()) return false;
    return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

int stream_position_bits() {
    return std::numeric_limits<off_t>::digits + 1;
}

#else

bool stream_tell(std::FILE* stream, stream_position* position) {
    long at = std::ftell(stream);
    *position = at;
    return at >= 0;
}

bool stream_seek(std::FILE* stream, stream_position position) {
    // With a 32-bit long, 2147483647 passes and 2147483648 is refused.
    if (position < 0 || position > std::numeric_limits<long>::max()) return false;
    return std::fseek(stream, static_cast<long>(position), SEEK_SET) == 0;
}

int stream_position_bits() {
    // digits leaves out the sign bit: 31 + 1 = 32 for a 32-bit long.
    return std::numeric_limits<long>::digits + 1;
}

#endif
