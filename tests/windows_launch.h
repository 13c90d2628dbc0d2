// Starting a Windows program as Windows itself does, from a raw command
// line (CreateProcessW), with its standard streams where a test wants them.
#pragma once

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

struct launched {
    DWORD status = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// Runs the program `application` with the raw command line `command` (its
// argv[0] among it, written as the test likes), in `folder`.  Standard input
// is the file `input` (none when empty); standard output goes to a file read
// back into `out`, and standard error to `error` when given (which then
// keeps what is written) or else to a file read back into `err`.
launched launch(const std::wstring& application, const std::wstring& command,
                const std::wstring& folder, const std::wstring& input, HANDLE error = nullptr);

// The UTF-8 form of a wide string.
std::string utf8(const std::wstring& wide);

// A new empty folder for a test's files.
std::wstring scratch_folder();

// Removes a folder and everything in it.
void remove_folder(const std::wstring& folder);

// Writes `content` into the file `path`.
bool write_file(const std::wstring& path, const std::string& content);
