// Messages on a Windows console.  A console shows text, not bytes: the
// program must write its messages to one as UTF-16, or a name outside the
// console's code page shows as other characters.  These tests need a
// console, and fail without one: CTest runs them under script(1), on a
// terminal of their own, where Wine gives its programs a console.
#include "ostrel.h"
#include "platform.h"
#include "windows_launch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>

namespace {

#define WIDE(text) L"" text
const wchar_t* const program = WIDE(XBM2PBM_PROGRAM);

// A new, empty screen buffer of the process's console, which a child
// inherits; INVALID_HANDLE_VALUE without a console.
HANDLE new_screen() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
}

// The first `count` characters of a screen buffer's top line.
std::wstring top_line(HANDLE screen, DWORD count) {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    if (ReadConsoleOutputCharacterW(screen, text.data(), count, COORD{0, 0}, &read) == 0)
        return L"";
    text.resize(read);
    return text;
}

TEST(windows_console, a_message_shows_every_character_of_a_name) {
    // A screen buffer of its own, empty, as the program's standard error.
    HANDLE screen = new_screen();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << "no console: run under script(1)";
    std::wstring folder = scratch_folder();
    launched run =
        launch(program, L"xbm2pbm.exe \u56fe\u6807-\U0001F600-\u03b5.xbm", folder, L"", screen);
    std::wstring expected =
        L"xbm2pbm: \u56fe\u6807-\U0001F600-\u03b5.xbm: No such file or directory";
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(top_line(screen, static_cast<DWORD>(expected.size())), expected);
    CloseHandle(screen);
    remove_folder(folder);
}

// A report goes where the C library's standard error goes (here a console
// screen buffer of its own), even where the process's standard handle has
// been set elsewhere (here, to a file).
TEST(windows_console, a_report_goes_where_standard_error_goes) {
    HANDLE screen = new_screen();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << "no console: run under script(1)";
    std::wstring folder = scratch_folder();
    std::wstring path = folder + L"\\stderr";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int screen_fd = _open_osfhandle(reinterpret_cast<intptr_t>(screen), _O_WRONLY);
    ASSERT_GE(screen_fd, 0);
    HANDLE standard = GetStdHandle(STD_ERROR_HANDLE);
    int saved = _dup(2);
    ASSERT_EQ(_dup2(screen_fd, 2), 0);
    SetStdHandle(STD_ERROR_HANDLE, file);
    platform_report("xbm2pbm: \xe5\x9b\xbe\xe6\xa0\x87\n");
    _dup2(saved, 2);
    _close(saved);
    SetStdHandle(STD_ERROR_HANDLE, standard);

    EXPECT_EQ(top_line(screen, 11), L"xbm2pbm: \u56fe\u6807");
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    CloseHandle(file);
    _close(screen_fd);
    remove_folder(folder);
}

} // namespace
