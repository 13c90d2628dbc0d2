// Starting a Windows program from a raw command line.
#include "windows_launch.h"

#include "utf16.h"

#include <cstdio>
#include <vector>

namespace {

// A handle the child inherits.
SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// The handle is inheritable through `inherited`, which `launch` needs to pass it on as a standard
// stream.
HANDLE create(const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Binary mode keeps "\r\n" as the child wrote it. A file that can't be opened reads as empty, just
// like an empty one.
std::string read_file(const std::wstring& path) {
    std::string text;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return text;
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

} // namespace

std::string utf8(const std::wstring& wide) {
    // wchar_t is 16 bits on Windows, so each one becomes one UTF-16 unit and surrogates pass
    // through unchanged.
    std::u16string units(wide.begin(), wide.end());
    std::string text;
    utf8_from_utf16(units.data(), units.size(), &text);
    return text;
}

// Tries names until one is new; any failure other than a name already taken gives an empty string.
std::wstring scratch_folder() {
    wchar_t base[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, base);
    static unsigned serial = 0;
    for (;;) {
        // The process id keeps concurrent test programs apart, and `serial` the calls within one:
        // process 1234 tries xbm2pbm-1234-1, then xbm2pbm-1234-2.
        std::wstring folder = std::wstring(base, length) + L"xbm2pbm-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial);
        if (CreateDirectoryW(folder.c_str(), nullptr) != 0) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return L"";
    }
}

// Empties the folder depth first, because RemoveDirectoryW takes only an empty one.
void remove_folder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these would recurse into this same folder or its parent; `continue` still
            // runs the FindNextFileW below.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                remove_folder(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found) != 0);
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

bool write_file(const std::wstring& path, const std::string& content) {
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a late write error counts as failure.
    return std::fclose(file) == 0 && written;
}

launched launch(const std::wstring& application, const std::wstring& command,
                const std::wstring& folder, const std::wstring& input, HANDLE error) {
    launched result;
    std::wstring out_path = folder + L"\\stdout";
    std::wstring err_path = folder + L"\\stderr";
    HANDLE in = input.empty() ? create(L"NUL", GENERIC_READ, OPEN_EXISTING)
                              : create(input, GENERIC_READ, OPEN_EXISTING);
    HANDLE out = create(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = error != nullptr ? error : create(err_path, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0'); // CreateProcessW may write to the command line
    // Handles must be inherited (TRUE) for the three streams to reach the child. If it can't
    // start, `status` keeps its initial 0xFFFFFFFF.
    if (CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &startup, &process) != 0) {
        // Waits without a time limit; only after the exit are the status final and the child's
        // output complete.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(in);
    CloseHandle(out);
    // A handle passed in as `error` stays open, as it belongs to the caller, who reads it
    // afterwards.
    if (error == nullptr) CloseHandle(err);
    result.out = read_file(out_path);
    if (error == nullptr) result.err = read_file(err_path);
    return result;
}
