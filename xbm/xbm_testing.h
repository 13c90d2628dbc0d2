// Switches for the reader's tests, fuzzers and benchmarks, not for callers
// of xbm_read: each picks which way the reader takes to the same result, so
// that every way can be checked against the others and timed.  A program
// that only converts bitmaps never calls them.
#pragma once

#include <cstddef>

// Whether values may be decoded straight from the stream's bytes in memory
// (the default) or are always read one character at a time.
void xbm_use_stream_buffer(bool enabled);

// Whether to read as on a C library that shows no stream's buffer (off by
// default): a stream that can be set back is read ahead into memory of the
// reader's own, any other a character at a time.
void xbm_use_portable_reading(bool enabled);

// Output bytes decoded by the vector path since the last call: the tests
// check that it takes the regular lines it should, since a check that
// turned every block away would show in no result.
std::size_t xbm_vector_bytes_taken();
