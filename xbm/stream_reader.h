// The reader's view of its stream while it reads values: runs of bytes in
// memory for the fast decoders, single characters for the rest, and in the
// end a stream read no further than the characters used.
//
// It takes one of three ways:
//
//   buffer      the stream's own buffered bytes, where the C library lets
//               them be seen (stream_buffer.h);
//   read_ahead  on any other C library, a stream that can be set back is
//               read in large blocks into memory of the reader's own, with
//               fread, and set back with a seek, when the reader is done,
//               to just after the last character used;
//   characters  one character at a time from the stream: any stream that
//               cannot be set back (a pipe, a terminal), where the library
//               gives no access, and whenever the caller asks for it.
//
// A stream can be set back when it reports its position, is a regular file
// where the build can tell, and gives its file's bytes as they are: a
// stream in text mode (Windows' C libraries turn CR LF into LF there) has
// fewer characters than its file has bytes, so no count of characters
// says where it stands.  Positions are the C library's widest, so that a
// file read past 2 GiB is read ahead too.
//
// Should the final seek fail (the file can no longer be read or positioned
// where it was a moment before), the stream is not where it must be:
// stream_reader_finish says so, and the reader ends the run with its read
// error rather than hand back an image and a stream left in a wrong place.
#pragma once

#include "stream_buffer.h"
#include "stream_position.h"

#include <cstddef>
#include <cstdio>

enum class stream_way { buffer, read_ahead, characters };

// The read-ahead's block.  Large, so that its costs per block (a call of
// fread, a line of values split at its end) are lost in the decoding, and
// a multiple of every stream buffer size in use, so that fread reads
// straight into it rather than through the stream's own buffer.
constexpr std::size_t stream_read_ahead_size = std::size_t{1} << 18;

struct stream_reader {
    std::FILE* stream;
    stream_way way;
    // read_ahead: the bytes read from the stream, used up to `next`; the
    // stream has no more beyond them once `drained` is set.  The next read
    // asks for `request` bytes.  `start` is where the stream stood when
    // the reading started, and `read` counts the bytes read since.
    unsigned char* block;
    std::size_t next;
    std::size_t end;
    std::size_t request;
    bool drained;
    stream_position start;
    stream_position read;
};

// Starts reading `stream`, positioned where the values start, the best way
// of those the caller allows: the buffer unless `library_buffer` is false,
// otherwise the read-ahead unless `read_ahead` is false, otherwise a
// character at a time.
void stream_reader_start(stream_reader* reader, std::FILE* stream, bool library_buffer,
                         bool read_ahead);

// The bytes that can be decoded in memory now, and their count in
// *available; null when there are none (always, a character at a time).
const unsigned char* stream_reader_bytes(stream_reader* reader, std::size_t* available);

// Marks the first `count` of those bytes as used.
void stream_reader_consume(stream_reader* reader, std::size_t count);

// Reads the next block ahead and returns its first character, or EOF.
int stream_reader_refill(stream_reader* reader);

// The next character, or EOF at the end of the input or on a read error.
inline int stream_reader_getc(stream_reader* reader) {
    if (reader->next < reader->end) return reader->block[reader->next++];
    if (reader->way != stream_way::read_ahead) return stream_getc(reader->stream);
    return stream_reader_refill(reader);
}

// Ends the reading: a stream read ahead is set back to just after the last
// character used, and the block is released.  False when that seek fails.
bool stream_reader_finish(stream_reader* reader);

// For tests: the way the last reading started took.
stream_way stream_reader_last_way();
