#include "stream_reader.h"

#include <cstdlib>

#if defined(HAVE_FILENO_FSTAT)
#include <sys/stat.h>
#endif
#if defined(HAVE__SETMODE)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

stream_way last_way = stream_way::characters;

// Whether the stream is a regular file, where the build can tell: some
// systems report a position for a pipe that they cannot go back to.  A
// stream on no file descriptor (in memory) has its position alone to go by.
bool is_regular_file(std::FILE* stream) {
#if defined(HAVE_FILENO_FSTAT)
    int descriptor = fileno(stream);
    struct stat status {};
    if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)))
        return false;
#else
    (void)stream;
#endif
    return true;
}

// Whether the stream gives its file's bytes as they are.  A C library with
// a text mode keeps it with the file descriptor, and tells it only by
// setting another: the mode is set to binary, and put back at once when it
// was anything else.  Without a text mode, every stream is binary.
bool reads_bytes_as_they_are(std::FILE* stream) {
#if defined(HAVE__SETMODE)
    int descriptor = _fileno(stream);
    if (descriptor < 0) return false;
    int previous = _setmode(descriptor, _O_BINARY);
    if (previous == _O_BINARY) return true;
    if (previous != -1) (void)_setmode(descriptor, previous);
    return false;
#else
    (void)stream;
    return true;
#endif
}

// Whether the stream can be read ahead and set back (see stream_reader.h).
// Sets *position.
bool can_set_back(std::FILE* stream, stream_position* position) {
    return stream_tell(stream, position) && is_regular_file(stream) &&
           reads_bytes_as_they_are(stream);
}

// Reads the next block ahead; false when the stream has no more.
bool read_block(stream_reader* reader) {
    if (reader->drained) return false;
    std::size_t got = std::fread(reader->block, 1, reader->request, reader->stream);
    reader->next = 0;
    reader->end = got;
    reader->read += static_cast<stream_position>(got);
    // Short only at the end of the input or on a read error.
    reader->drained = got < reader->request;
    reader->request = stream_read_ahead_size;
    return got > 0;
}

} // namespace

void stream_reader_start(stream_reader* reader, std::FILE* stream, bool library_buffer,
                         bool read_ahead) {
    *reader = stream_reader{stream, stream_way::characters, nullptr, 0, 0, 0, false, 0, 0};
    stream_position position = 0;
    if (library_buffer && stream_buffer_library() != nullptr) {
        reader->way = stream_way::buffer;
    } else if (read_ahead && can_set_back(stream, &position)) {
        reader->block = static_cast<unsigned char*>(std::malloc(stream_read_ahead_size));
        if (reader->block != nullptr) reader->way = stream_way::read_ahead;
        reader->start = position;
        // The first block ends where the file's blocks end: the stream's
        // own buffer, filled from the start of the file in reads of its
        // size, is then used up by the first read, and every later read
        // goes straight into the block, never through it.
        reader->request = stream_read_ahead_size -
                          static_cast<std::size_t>(position % stream_position{stream_read_ahead_size});
    }
    last_way = reader->way;
}

const unsigned char* stream_reader_bytes(stream_reader* reader, std::size_t* available) {
    switch (reader->way) {
    case stream_way::buffer:
        return stream_buffered_bytes(reader->stream, available);
    case stream_way::read_ahead:
        if (reader->next == reader->end && !read_block(reader)) break;
        *available = reader->end - reader->next;
        return reader->block + reader->next;
    case stream_way::characters:
        break;
    }
    *available = 0;
    return nullptr;
}

void stream_reader_consume(stream_reader* reader, std::size_t count) {
    if (reader->way == stream_way::buffer)
        stream_consume(reader->stream, count);
    else
        reader->next += count;
}

int stream_reader_refill(stream_reader* reader) {
    return read_block(reader) ? reader->block[reader->next++] : EOF;
}

bool stream_reader_finish(stream_reader* reader) {
    if (reader->way != stream_way::read_ahead) return true;
    // Once a block has been read, the stream is past the characters used.
    // It gives its file's bytes one for one, so they end this many bytes
    // after where it started.  The seek also clears the end-of-file mark
    // that the last block may have set.
    bool set_back = true;
    if (reader->read != 0 || reader->drained) {
        auto unused = static_cast<stream_position>(reader->end - reader->next);
        set_back = stream_seek(reader->stream, reader->start + reader->read - unused);
    }
    std::free(reader->block);
    reader->block = nullptr;
    reader->way = stream_way::characters;
    return set_back;
}

stream_way stream_reader_last_way() {
    return last_way;
}
