// Positions in a stream, in bytes from the start of its file, with the C
// library's widest calls for them, so that a file is positioned past 2 GiB
// too: the reader's read-ahead sets its stream back with them, and pm_close
// leaves an input's file where the stream stands.
#pragma once

#include <cstdio>

using stream_position = long long;

// The stream's position; false when the stream has none (a pipe) or it
// cannot be told.
bool stream_tell(std::FILE* stream, stream_position* position);

// Moves the stream to `position`, counted from its start; false on failure.
bool stream_seek(std::FILE* stream, stream_position position);

// The bits of a position stream_tell and stream_seek can express: 64 where
// the C library has 64-bit positions, otherwise those of a long.
int stream_position_bits();
