// The Windows program as Windows sees it: its manifest and version
// resource, read back from the built file with the system's own calls, and
// file names outside the system's code page opened by name.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The build's strings, as the wide ones Windows gives back.
#define WIDE(text) L"" text
const wchar_t* const program = WIDE(XBM2PBM_PROGRAM);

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
                  L"\u03b5\u03b9\u03ba\u03cc\u03bd\u03b1.xbm"}),
    case_name<name_case>);
// clang-format on

} // namespace
