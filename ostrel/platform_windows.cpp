// ostrel on Windows.
//
// The C library hands main its arguments in the system's ANSI code page,
// in which a character the code page lacks becomes '?' or a look-alike:
// a Chinese file name on a Western system could not be opened.  So the
// arguments are taken again from the wide command line, as UTF-8, on every
// Windows version; names are opened with the wide calls, and messages go to
// standard error as UTF-8 bytes, or as UTF-16 text to a console, which then
// shows every character its font has.
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, on which it builds.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

constexpr std::size_t program_name_size = 1024;
char program_name_storage[program_name_size];

// UTF-8 from UTF-16, in memory held until the run ends; null on failure.
char* utf8_from_wide(const wchar_t* wide) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    auto* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (text == nullptr) return nullptr;
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, nullptr, nullptr) != size) {
        std::free(text);
        return nullptr;
    }
    return text;
}

// UTF-16 from UTF-8, to be released with free; null on failure.  Bytes
// that are not UTF-8 fail when `strict`; else each becomes U+FFFD.
wchar_t* wide_from_utf8(const char* text, bool strict) {
    DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    int count = MultiByteToWideChar(CP_UTF8, flags, text, -1, nullptr, 0);
    if (count <= 0) return nullptr;
    auto* wide =
        static_cast<wchar_t*>(std::malloc(static_cast<std::size_t>(count) * sizeof(wchar_t)));
    if (wide == nullptr) return nullptr;
    if (MultiByteToWideChar(CP_UTF8, flags, text, -1, wide, count) != count) {
        std::free(wide);
        return nullptr;
    }
    return wide;
}

// Replaces each argument with its UTF-8 form, read from the wide command
// line.  Where that line splits into another count than the C library's
// (it never should), the arguments are left as they came.
void take_wide_arguments(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return;
    if (count == argc) {
        for (int i = 0; i < argc; ++i) {
            char* text = utf8_from_wide(wide[i]);
            if (text != nullptr) argv[i] = text;
        }
    }
    LocalFree(wide);
}

} // namespace

void platform_start(int argc, char* argv[]) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _fmode = _O_BINARY; // files opened later default to binary too
    take_wide_arguments(argc, argv);
}

const char* platform_program_name(const char* base) {
    std::size_t length = std::strlen(base);
    if (length < 4 || length >= sizeof program_name_storage ||
        _stricmp(base + length - 4, ".exe") != 0)
        return base;
    std::memcpy(program_name_storage, base, length - 4);
    program_name_storage[length - 4] = '\0';
    return program_name_storage;
}

// A name that is not UTF-8 (from a caller that passes the code page's
// bytes) goes to the C library as it is.
std::FILE* platform_open(const char* name) {
    wchar_t* wide = wide_from_utf8(name, true);
    if (wide == nullptr) return std::fopen(name, "rb");
    std::FILE* stream = _wfopen(wide, L"rb");
    int error = errno;
    std::free(wide);
    errno = error;
    return stream;
}

bool platform_is_directory(const char* name) {
    wchar_t* wide = wide_from_utf8(name, true);
    struct _stat64 status {};
    bool directory = wide != nullptr ? _wstat64(wide, &status) == 0 : _stat64(name, &status) == 0;
    std::free(wide);
    return directory && (status.st_mode & _S_IFMT) == _S_IFDIR;
}

int platform_write_error() {
    int error = errno;
    // Windows' C library reports a write to a pipe whose reader has gone as
    // "Invalid argument"; the system's own error code tells what happened.
    DWORD system_error = GetLastError();
    if (system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ||
        system_error == ERROR_PIPE_NOT_CONNECTED)
        error = EPIPE;
    return error;
}

// A console takes text, not bytes: UTF-8 bytes would show in its code
// page's characters.  A file or a pipe gets the UTF-8 bytes.  (A name cut
// short in a message may end in half a character: it shows as U+FFFD.)
void platform_report(const char* line) {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
        wchar_t* wide = wide_from_utf8(line, false);
        DWORD written = 0;
        bool done =
            wide != nullptr && WriteConsoleW(handle, wide, static_cast<DWORD>(std::wcslen(wide)),
                                             &written, nullptr) != 0;
        std::free(wide);
        if (done) return;
    }
    // A report that cannot be written has nowhere else to go; the exit
    // status still tells.
    (void)std::fputs(line, stderr);
}
