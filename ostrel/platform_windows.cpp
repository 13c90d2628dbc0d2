// ostrel on Windows.
//
// Windows keeps names, and a program's command line, in UTF-16.  The C
// library splits the command line into the wide arguments of wmain, which
// pm_utf8_arguments hands on as UTF-8; names are opened with the wide
// calls, and messages go to standard error as UTF-8 bytes, or as UTF-16
// text to a console, which then shows every character its font has.  The
// narrow arguments of main are never used: they are in the system's code
// page, which turns a character it lacks into '?' or a look-alike.
#include "ostrel.h"
#include "platform.h"
#include "utf16.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {


std::wstring wide_from_units(const std::u16string& units) {
    std::wstring wide(units.size(), L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) wide[i] = static_cast<wchar_t>(units[i]);
    return wide;
}

// The wide form of a name; false when the name is not UTF-8.
bool wide_name(const char* name, std::wstring* wide) {
    std::u16string units;
    if (!utf16_from_utf8(name, std::strlen(name), &units)) return false;
    *wide = wide_from_units(units);
    return true;
}

// A copy of the UTF-8 form of a wide string, held until the run ends.
char* utf8_copy(const wchar_t* wide) {
    std::u16string units;
    for (const wchar_t* p = wide; *p != L'\0'; ++p) units.push_back(static_cast<char16_t>(*p));
    std::string text;
    utf8_from_utf16(units.data(), units.size(), &text);
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) pm_error(msg_out_of_memory);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

void pm_utf8_arguments(int argc, wchar_t* wide[], char*** argv) {
    std::size_t count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
    auto* vector = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
    if (vector == nullptr) pm_error(msg_out_of_memory);
    for (std::size_t i = 0; i < count; ++i) vector[i] = utf8_copy(wide[i]);
    *argv = vector;
}

void platform_start() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _fmode = _O_BINARY; // files opened later default to binary too
}

void platform_program_name(char* base) {
    std::size_t length = std::strlen(base);
    if (length >= 4 && _stricmp(base + length - 4, ".exe") == 0) base[length - 4] = '\0';
}

std::FILE* platform_open(const char* name) {
    std::wstring wide;
    if (!wide_name(name, &wide)) {
        errno = EILSEQ;
        return nullptr;
    }
    return _wfopen(wide.c_str(), L"rb");
}

void platform_close_at(std::FILE* stream, long long position) {
    // A copy of the descriptor (a duplicated handle) shares the file's
    // position and outlives the stream: it is set once closing is done.
    int kept = _dup(_fileno(stream));
    (void)std::fclose(stream);
    if (kept < 0) return;
    (void)_lseeki64(kept, position, SEEK_SET);
    (void)_close(kept);
}

bool platform_is_directory(const char* name) {
    std::wstring wide;
    struct _stat64 status {};
    return wide_name(name, &wide) && _wstat64(wide.c_str(), &status) == 0 &&
           (status.st_mode & _S_IFMT) == _S_IFDIR;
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
// page's characters.  A file or a pipe gets the UTF-8 bytes.  Either way
// the line goes where the C library's standard error goes.
void platform_report(const char* line) {
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
        std::u16string units;
        utf16_from_utf8_replacing(line, std::strlen(line), &units);
        std::wstring wide = wide_from_units(units);
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            if (WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                              &written, nullptr) == 0 ||
                written == 0)
                break;
            done += written;
        }
        if (done > 0) return; // what is left would be lost either way
    }
    // A report that cannot be written has nowhere else to go; the exit
    // status still tells.
    (void)std::fputs(line, stderr);
}
