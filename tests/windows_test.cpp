// The Windows program as Windows sees it: its manifest and version
// resource, read back from the built file with the system's own calls; raw
// command lines split as its C library splits them; file names outside the
// system's code page opened by name.
#include "support.h"
#include "windows_launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The build's strings, as the wide ones Windows gives back.
#define WIDE(text) L"" text
const wchar_t* const program = WIDE(XBM2PBM_PROGRAM);
const wchar_t* const print_arguments = WIDE(XBM2PBM_PRINT_ARGUMENTS);

// The program's resource of this type and number, as text.
std::string resource(const wchar_t* type, int number) {
    HMODULE module =
        LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return "";
    std::string text;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), type);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes != nullptr)
        text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

TEST(windows_program, manifest_asks_for_long_paths_and_no_rights) {
    std::string manifest = resource(MAKEINTRESOURCEW(24), 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
}

// A string of the version resource's U.S. English, Unicode table.
std::wstring version_string(const std::vector<char>& info, const wchar_t* name) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    std::vector<char> copy = info; // VerQueryValueW wants a writable block
    if (VerQueryValueW(copy.data(), path.c_str(), &value, &length) == 0 || length == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(windows_program, version_resource_names_the_program_and_its_version) {
    DWORD size = GetFileVersionInfoSizeW(program, nullptr);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_NE(GetFileVersionInfoW(program, 0, size, info.data()), 0);

    EXPECT_EQ(version_string(info, L"ProductName"), L"xbm2pbm");
    EXPECT_EQ(version_string(info, L"FileDescription"), WIDE(XBM2PBM_DESCRIPTION));
    EXPECT_EQ(version_string(info, L"FileVersion"), WIDE(XBM2PBM_VERSION));
    EXPECT_EQ(version_string(info, L"ProductVersion"), WIDE(XBM2PBM_VERSION));
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"xbm2pbm.exe");
    EXPECT_EQ(version_string(info, L"LegalCopyright").rfind(L"Copyright (c) ", 0), 0u);

    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(info.data(), L"\\", &fixed, &length), 0);
    const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(numbers->dwFileVersionMS, DWORD{XBM2PBM_VERSION_MAJOR} << 16 | XBM2PBM_VERSION_MINOR);
    EXPECT_EQ(numbers->dwFileVersionLS, DWORD{XBM2PBM_VERSION_PATCH} << 16);
}

// Raw command lines, as a shell, a batch file or another program hands them
// to Windows.  The program must see the arguments its own C library's
// wmain receives, whatever they are: a second splitter (CommandLineToArgvW)
// differs on the program's own name and on "" inside quotes, and the
// narrow arguments of main lose what the code page lacks.  So each line is
// run twice, by the program and by print_arguments, the same C library's
// wmain, and what the program does is checked against those arguments.
struct command_case {
    const char* name;
    const wchar_t* command;
    bool image_on_standard_input;
    const char* named = nullptr; // bytes a message must name, if any
};

void PrintTo(const command_case& c, std::ostream* os) {
    *os << c.name;
}

// A tiny image and its PBM form.
const std::string image =
    "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01 };\n";
const std::string image_pbm = std::string("P4\n8 1\n\x80", 8);

// The arguments wmain receives from `command`, as print_arguments prints them.
std::vector<std::wstring> wmain_arguments(const std::wstring& command, const std::wstring& folder) {
    launched printed = launch(print_arguments, command, folder, L"");
    std::vector<std::wstring> arguments;
    std::wstring argument;
    unsigned unit = 0;
    int digits = 0;
    for (char c : printed.out) {
        if (c == '\n') {
            arguments.push_back(argument);
            argument.clear();
        } else if (c == ' ') {
            argument.push_back(static_cast<wchar_t>(unit));
            unit = 0;
            digits = 0;
        } else {
            unit = unit * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
    }
    EXPECT_EQ(digits, 0);
    return arguments;
}

// The program's name in its messages: argv[0]'s last part, without ".exe".
std::string program_name(const std::wstring& argv0) {
    std::string name = utf8(argv0.substr(argv0.find_last_of(L"\\/") + 1));
    if (name.empty()) return "xbm2pbm";
    if (name.size() >= 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// What the program must do with these arguments: convert the file they
// name, or standard input, or say why it cannot.
launched expected_run(const std::vector<std::wstring>& arguments, const std::wstring& folder,
                      bool image_on_standard_input) {
    launched expected;
    std::string name = program_name(arguments.empty() ? L"" : arguments[0]);
    if (arguments.size() > 2) {
        expected.status = 1;
        expected.err = "usage: " + name + " [bitmapfile]\n";
        return expected;
    }
    if (arguments.size() == 2 && arguments[1] == L"--help") {
        expected.status = 0;
        expected.out = "usage: " + name + " [options] [bitmapfile]\n"; // and more
        return expected;
    }
    bool readable = true;
    std::string reason;
    if (arguments.size() == 2 && arguments[1] != L"-") {
        EXPECT_TRUE(arguments[1].empty() || arguments[1][0] != L'-') << "an option no row expects";
        // Opened here as the program would open it, from its folder.
        wchar_t here[MAX_PATH + 1];
        GetCurrentDirectoryW(MAX_PATH + 1, here);
        SetCurrentDirectoryW(folder.c_str());
        std::FILE* file = _wfopen(arguments[1].c_str(), L"rb");
        int error = errno;
        SetCurrentDirectoryW(here);
        readable = file != nullptr;
        if (readable)
            std::fclose(file);
        else
            reason = utf8(arguments[1]) + ": " + std::strerror(error);
    } else if (!image_on_standard_input) {
        readable = false;
        reason = "Unable to find a line in the file containing the start of C array "
                 "declaration (\"static char\" or whatever)";
    }
    expected.status = readable ? 0 : 1;
    if (readable)
        expected.out = image_pbm;
    else
        expected.err = name + ": " + reason + "\n";
    return expected;
}

class command_lines : public testing::TestWithParam<command_case> {};

TEST_P(command_lines, give_the_program_what_its_c_library_gives_wmain) {
    const command_case& c = GetParam();
    std::wstring folder = scratch_folder();
    ASSERT_FALSE(folder.empty());
    CreateDirectoryW((folder + L"\\a").c_str(), nullptr);
    for (const wchar_t* name :
         {L"smiley.xbm", L"\u56fe\u6807.xbm", L"a\\b c.xbm", L"\xd800-lone.xbm"})
        write_file(folder + L"\\" + name, image);
    std::wstring input = folder + L"\\input.xbm";
    ASSERT_TRUE(write_file(input, c.image_on_standard_input ? image : ""));

    std::vector<std::wstring> arguments = wmain_arguments(c.command, folder);
    ASSERT_FALSE(arguments.empty()) << "print_arguments gave nothing";
    launched expected = expected_run(arguments, folder, c.image_on_standard_input);
    launched run = launch(program, c.command, folder, input);
    std::string split;
    for (const std::wstring& argument : arguments) split += "[" + utf8(argument) + "]";
    EXPECT_EQ(run.status, expected.status) << split;
    if (expected.out.rfind("usage: ", 0) == 0)
        EXPECT_EQ(run.out.rfind(expected.out, 0), 0u) << split << "\n" << run.out;
    else
        EXPECT_EQ(run.out, expected.out) << split;
    EXPECT_EQ(run.err, expected.err) << split;
    if (c.named != nullptr) {
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
    remove_folder(folder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    raw, command_lines,
    testing::Values(
        command_case{"cjk_name", L"xbm2pbm.exe \u56fe\u6807.xbm"},
        command_case{"program_folder_quoted", L"\"Z:\\a folder\\\"xbm2pbm.exe \u56fe\u6807.xbm"},
        command_case{"program_name_quoted_in_part", L"\"xbm2pbm\".exe \u56fe\u6807.xbm"},
        command_case{"program_folder_with_a_space_quoted_in_part",
                     L"C:\\Program\" \"Files\\xbm2pbm\\xbm2pbm.exe smiley.xbm"},
        command_case{"quoted_space_in_folder_then_help",
                     L"C:\\Program\" \"Files\\xbm2pbm\\xbm2pbm.exe --help"},
        command_case{"quoted_space_in_folder_then_dash",
                     L"C:\\Program\" \"Files\\xbm2pbm\\xbm2pbm.exe -", true},
        command_case{"quote_inside_a_folder_name", L"x\"y z\"\\xbm2pbm.exe \u56fe\u6807.xbm"},
        command_case{"doubled_quote_inside_quotes", L"xbm2pbm.exe \"\u56fe\"\"\u6807 c.xbm\""},
        command_case{"doubled_quote_then_a_word", L"xbm2pbm.exe \"a\"\"b c\" d"},
        command_case{"empty_argument", L"xbm2pbm.exe \"\""},
        command_case{"trailing_backslash", L"xbm2pbm.exe nowhere\\"},
        command_case{"trailing_backslash_in_quotes", L"xbm2pbm.exe \"no where\\\\\""},
        command_case{"even_backslashes_before_a_quote", L"xbm2pbm.exe a\\\\\"b c.xbm\""},
        command_case{"odd_backslashes_before_a_quote", L"xbm2pbm.exe \"a\\\\\\\"b.xbm\""},
        command_case{"tabs_between", L"xbm2pbm.exe\tsmiley.xbm\t"},
        command_case{"dash", L"xbm2pbm.exe -", true},
        command_case{"no_argument", L"xbm2pbm.exe", true},
        command_case{"help", L"xbm2pbm.exe --help"},
        // Half a surrogate pair in the three bytes UTF-8 would give it.
        command_case{"lone_surrogate_in_a_name", L"xbm2pbm.exe \xd800-lone.xbm", false,
                     "xbm2pbm: \xed\xa0\x80-lone.xbm: "}),
    case_name<command_case>);
// clang-format on

// Names as the program receives them, in UTF-8, and as Windows stores them.
struct name_case {
    const char* name;
    const char* utf8;
    const wchar_t* wide;
};

void PrintTo(const name_case& c, std::ostream* os) {
    *os << c.name;
}

class windows_names : public testing::TestWithParam<name_case> {};

TEST_P(windows_names, open_by_name_and_are_reported_as_given) {
    const name_case& c = GetParam();
    std::FILE* made = _wfopen(c.wide, L"wb");
    if (made == nullptr && std::string(c.name) == "lone_surrogate") {
        // Wine keeps its files under Unix names in UTF-8, which have no
        // lone surrogate; Windows itself makes the file.  The name must
        // still be reported as given.
        std::string message = openr_message(c.utf8);
        EXPECT_EQ(message.rfind(std::string(c.utf8) + ": ", 0), 0u) << message;
        GTEST_SKIP() << "the file system here holds no such name";
    }
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(std::fputs("some bytes", made), 0);
    ASSERT_EQ(std::fclose(made), 0);

    pm_set_exit_hook(throw_run_ended);
    std::string message;
    std::string read;
    try {
        std::FILE* stream = pm_openr(c.utf8);
        for (int ch; (ch = std::fgetc(stream)) != EOF;) read.push_back(static_cast<char>(ch));
        pm_close(stream);
        (void)_wremove(c.wide);
        pm_openr(c.utf8); // gone now
    } catch (const run_ended& end) {
        message = end.message;
    }
    pm_set_exit_hook(nullptr);
    (void)_wremove(c.wide);
    EXPECT_EQ(read, "some bytes");
    EXPECT_EQ(message, std::string(c.utf8) + ": No such file or directory");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    outside_the_code_page, windows_names,
    testing::Values(
        name_case{"cjk", "\xe5\x9b\xbe\xe6\xa0\x87.xbm", L"\u56fe\u6807.xbm"},
        name_case{"beyond_the_basic_plane", "smile-\xf0\x9f\x98\x80.xbm", L"smile-\U0001F600.xbm"},
        name_case{"greek", "\xce\xb5\xce\xb9\xce\xba\xcf\x8c\xce\xbd\xce\xb1.xbm",
                  L"\u03b5\u03b9\u03ba\u03cc\u03bd\u03b1.xbm"},
        // NTFS keeps any 16-bit units: a name may hold half a surrogate pair.
        name_case{"lone_surrogate", "\xed\xa0\x80-lone.xbm", L"\xd800-lone.xbm"}),
    case_name<name_case>);
// clang-format on

} // namespace
