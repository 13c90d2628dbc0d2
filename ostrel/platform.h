// What ostrel does differently on Windows and on the other systems: one
// file each (platform_windows.cpp, platform_posix.cpp), chosen by the build.
#pragma once

#include <cstdio>

// The report for memory that cannot be had, from any part of ostrel.
constexpr const char msg_out_of_memory[] = "out of memory";

// At the start of a run: the standard streams in binary mode where the
// system has a text mode.
void platform_start();

// Makes the last part of argv[0] the program's name as messages give it:
// on Windows without ".exe".
void platform_program_name(char* base);

// Opens a file for reading as bytes; null, with errno set, on failure.
// `name` is UTF-8 on Windows (EILSEQ if it is not), bytes elsewhere.
std::FILE* platform_open(const char* name);

// Closes an input stream whose file stands at `position`, counted from
// its start, and leaves the file's offset there, whatever the stream read
// ahead: the file may be shared with whoever reads it next.
void platform_close_at(std::FILE* stream, long long position);

// Whether `name` names a directory.
bool platform_is_directory(const char* name);

// The reason for the write that just failed, as an errno value.
int platform_write_error();

// Writes one line of report (with its newline) to standard error: on a
// Windows console as text the console shows, everywhere else as bytes.
void platform_report(const char* line);
