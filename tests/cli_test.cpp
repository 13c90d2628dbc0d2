// The built program, run as a user would run it: arguments, standard input,
// standard output, messages and exit status.
//
// The program under test is XBM2PBM_PATH, or the file named by the
// environment variable XBM2PBM.  A program built for another processor or
// system runs under a runner (an emulator): the words of XBM2PBM_RUNNER when
// it is set, otherwise the emulator the build itself runs its programs
// under (XBM2PBM_EMULATOR: empty in a native build).
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class input_kind { text, closed };
enum class output_kind { file, null, full, closed, broken_pipe };

struct invocation {
    std::vector<std::string> args;
    std::string input;
    input_kind in = input_kind::text;
    output_kind out = output_kind::file;
    long memory_limit = 0; // address-space limit in bytes, 0 for none
    std::string argv0;     // the program's name in argv[0], when not its path
};

struct result {
    int status = -1;
    std::string out;
    std::string err;
    long max_rss_kib = 0; // peak resident memory of the child
};

std::string temp_dir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/xbm2pbm-cli-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return dir;
}

std::string write_file(const std::string& name, const std::string& content) {
    std::string path = temp_dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> runner() {
    const char* words = std::getenv("XBM2PBM_RUNNER");
    std::istringstream split(words != nullptr ? words : XBM2PBM_EMULATOR);
    std::vector<std::string> runner;
    for (std::string word; split >> word;) runner.push_back(word);
    return runner;
}

std::string program() {
    const char* path = std::getenv("XBM2PBM");
    return path != nullptr ? path : XBM2PBM_PATH;
}

void place(int fd, int target) {
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

// Runs the program in a child with the given streams; returns its exit
// status (or 128 + signal), standard output and standard error.
result run(const invocation& call) {
    std::string in_path = write_file("stdin", call.input);
    std::string out_path = temp_dir() + "/stdout";
    std::string err_path = temp_dir() + "/stderr";

    std::vector<std::string> words = runner();
    words.push_back(program());
    words.insert(words.end(), call.args.begin(), call.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // A pipe whose reader is gone before the child starts: closed here, not
    // after the fork, where the child could write before it goes.
    int pipe_ends[2] = {-1, -1};
    if (call.out == output_kind::broken_pipe) {
        if (pipe(pipe_ends) != 0) return {};
        close(pipe_ends[0]);
    }

    pid_t child = fork();
    if (child == 0) {
        if (chdir(temp_dir().c_str()) != 0) _exit(126);
        // Every stream is opened before any is closed, so that no open()
        // lands on a descriptor that is meant to stay closed.
        place(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        switch (call.out) {
        case output_kind::file:
            place(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            break;
        case output_kind::null:
            place(open("/dev/null", O_WRONLY), 1);
            break;
        case output_kind::full:
            place(open("/dev/full", O_WRONLY), 1);
            break;
        case output_kind::closed:
            break;
        case output_kind::broken_pipe:
            place(pipe_ends[1], 1);
            signal(SIGPIPE, SIG_IGN); // ignored dispositions survive exec
            break;
        }
        if (call.in == input_kind::text) place(open(in_path.c_str(), O_RDONLY), 0);
        if (call.out == output_kind::closed) close(1);
        if (call.in == input_kind::closed) close(0);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (call.memory_limit > 0) {
            rlimit limit{static_cast<rlim_t>(call.memory_limit),
                         static_cast<rlim_t>(call.memory_limit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::string path = argv[0];
        if (!call.argv0.empty()) argv[0] = const_cast<char*>(call.argv0.c_str());
        execvp(path.c_str(), argv.data());
        _exit(127);
    }
    if (call.out == output_kind::broken_pipe) close(pipe_ends[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);

    result outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (call.out == output_kind::file) outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    outcome.max_rss_kib = usage.ru_maxrss;
    return outcome;
}

std::string x11(int width, int height, const std::string& values) {
    return "#define img_width " + std::to_string(width) + "\n#define img_height " +
           std::to_string(height) + "\nstatic char img_bits[] = {\n" + values;
}

// A 9 x 2 image: pixel (0,0) and (8,0) black, row 1 black from pixel 7 on.
const std::string nine_wide = x11(9, 2, "0x01, 0x01, 0x80, 0xff };\n");
const std::string nine_wide_raw = std::string("P4\n9 2\n\x80\x80\x01\x80", 11);
const std::string nine_wide_plain = "P1\n9 2\n100000001\n000000011\n";

const std::string usage = "usage: xbm2pbm [bitmapfile]\n";

struct cli_case {
    const char* name;
    invocation call;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const cli_case& c, std::ostream* os) {
    *os << c.name;
}

class cli : public testing::TestWithParam<cli_case> {};

TEST_P(cli, status_output_and_message) {
    const cli_case& c = GetParam();
    result r = run(c.call);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// Writes a fixture beside the program's working directory; returns its name.
std::string file(const std::string& name, const std::string& content) {
    write_file(name, content);
    return name;
}

const std::string msg_no_declaration =
    "xbm2pbm: Unable to find a line in the file containing the start of C array declaration "
    "(\"static char\" or whatever)\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    command_line, cli,
    testing::Values(
        cli_case{"standard_input", {{}, nine_wide}, 0, nine_wide_raw, ""},
        cli_case{"named_file", {{file("nine.xbm", nine_wide)}, ""}, 0, nine_wide_raw, ""},
        cli_case{"dash_is_standard_input", {{"-"}, nine_wide}, 0, nine_wide_raw, ""},
        cli_case{"plain_option", {{"--plain"}, nine_wide}, 0, nine_wide_plain, ""},
        cli_case{"line_end_bytes_in_image", {{}, x11(16, 1, "0x50, 0xb0 };")}, 0,
                 std::string("P4\n16 1\n\x0a\x0d", 10), ""},
        cli_case{"crlf_input", {{}, "#define a_width 8\r\n#define a_height 2\r\n"
                                    "static char a_bits[] = {\r\n 0x50,\r\n 0xb0 };\r\n"}, 0,
                 std::string("P4\n8 2\n\x0a\x0d", 9), ""},
        cli_case{"x10_input", {{}, "#define a_width 16\n#define a_height 1\n"
                                   "static short a_bits[] = {\n 0xb050 };\n"}, 0,
                 std::string("P4\n16 1\n\x0a\x0d", 10), ""},
        cli_case{"plain_option_after_file", {{file("nine2.xbm", nine_wide), "--plain"}, ""}, 0,
                 nine_wide_plain, ""},
        cli_case{"double_dash_ends_options",
                 {{"--", file("-dash.xbm", nine_wide)}, ""}, 0,
                 nine_wide_raw, ""},
        cli_case{"two_arguments", {{"a.xbm", "b.xbm"}, nine_wide}, 1, "", usage},
        cli_case{"unknown_option", {{"-x"}, nine_wide}, 1, "",
                 "xbm2pbm: unrecognised option: '-x'\n"},
        cli_case{"unknown_long_option", {{"--plainer"}, nine_wide}, 1, "",
                 "xbm2pbm: unrecognised option: '--plainer'\n"},
        cli_case{"version", {{"--version"}, ""}, 0, "xbm2pbm 1.0.0\n", ""},
        cli_case{"missing_file", {{"no-such.xbm"}, ""}, 1, "",
                 "xbm2pbm: no-such.xbm: No such file or directory\n"},
        cli_case{"directory", {{"/"}, ""}, 1, "", "xbm2pbm: /: Is a directory\n"}),
    case_name<cli_case>);
// clang-format on

// Every message leaves standard output empty.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    messages, cli,
    testing::Values(
        cli_case{"line_too_long", {{}, std::string(498, ' ') + "\n" + nine_wide}, 1, "",
                 "xbm2pbm: line too long\n"},
        cli_case{"no_declaration", {{}, "#define img_width 8\n"}, 1, "", msg_no_declaration},
        cli_case{"empty_input", {{}, ""}, 1, "", msg_no_declaration},
        cli_case{"invalid_width", {{}, "static char a[] = {\n0};"}, 1, "",
                 "xbm2pbm: invalid width\n"},
        cli_case{"invalid_height", {{}, "#define a_width 8\nstatic char a[] = {\n0};"}, 1, "",
                 "xbm2pbm: invalid height\n"},
        cli_case{"eof", {{}, x11(8, 2, "0x01 }")}, 1, "", "xbm2pbm: EOF / read error\n"},
        cli_case{"syntax", {{}, x11(8, 1, "0x100 }")}, 1, "", "xbm2pbm: syntax error\n"},
        cli_case{"dimensions", {{}, x11(-8, 1, "")}, 1, "",
                 "xbm2pbm: image dimensions out of range\n"},
        cli_case{"stdin_closed", {{}, "", input_kind::closed}, 1, "", msg_no_declaration}),
    case_name<cli_case>);
// clang-format on

// Output that cannot be written is an error, never a status 0.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    write_errors, cli,
    testing::Values(
        cli_case{"output_full", {{}, nine_wide, input_kind::text, output_kind::full}, 1, "",
                 "xbm2pbm: write error: No space left on device\n"},
        cli_case{"output_closed", {{}, nine_wide, input_kind::text, output_kind::closed}, 1, "",
                 "xbm2pbm: write error: Bad file descriptor\n"},
        cli_case{"pipe_closed", {{}, nine_wide, input_kind::text, output_kind::broken_pipe}, 1,
                 "", "xbm2pbm: write error: Broken pipe\n"},
        cli_case{"help_to_full_output",
                 {{"--help"}, "", input_kind::text, output_kind::full}, 1, "",
                 "xbm2pbm: write error: No space left on device\n"}),
    case_name<cli_case>);
// clang-format on

// A write that fails while rows are written, the image's PBM being larger
// than standard output's buffer: 200 000 rows of one byte, each written a
// byte at a time, and 200 rows of 500 bytes, each in one write.  (The texts
// are made here, not held by the table, whose memory every child of this
// program starts with.)
TEST(cli_write_errors, while_rows_are_written) {
    for (int width : {8, 4000}) {
        int height = width == 8 ? 200000 : 200;
        std::string values;
        for (long i = 0; i < static_cast<long>((width + 7) / 8) * height; ++i) values += "0,";
        std::string text = x11(width, height, values + "};\n");
        for (output_kind out : {output_kind::full, output_kind::broken_pipe}) {
            invocation call{{}, text};
            call.out = out;
            result r = run(call);
            EXPECT_EQ(r.status, 1) << width;
            EXPECT_EQ(r.err, out == output_kind::full
                                 ? "xbm2pbm: write error: No space left on device\n"
                                 : "xbm2pbm: write error: Broken pipe\n")
                << width;
        }
    }
}

TEST(cli_help, shows_synopsis_and_options_on_standard_output) {
    result r = run({{"--help"}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: xbm2pbm [options] [bitmapfile]\n", 0), 0u) << r.out;
    for (const char* option : {"--plain", "--help", "--version", "--"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Texts too long for a message are cut on a whole character: a file's
// name before its reason, an option before its closing quote, the
// program's name (from a link of that name) before the rest.
TEST(cli_messages, long_texts_are_cut_on_a_whole_character) {
    const std::string e_acute = "\xc3\xa9";
    auto repeated = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i) all += text;
        return all;
    };
    // The part of `text` between `head` and `tail`, if it has them.
    auto between = [](const std::string& text, const std::string& head, const std::string& tail) {
        bool framed = text.size() >= head.size() + tail.size() && text.rfind(head, 0) == 0 &&
                      text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        return framed ? text.substr(head.size(), text.size() - head.size() - tail.size())
                      : std::string("?");
    };

    result option = run({{"-" + repeated(e_acute, 600)}, ""});
    std::string kept = between(option.err, "xbm2pbm: unrecognised option: '-", "'\n");
    EXPECT_EQ(option.status, 1);
    EXPECT_GT(kept.size(), 900u) << option.err;
    EXPECT_EQ(kept, repeated(e_acute, static_cast<int>(kept.size() / 2)));

    std::string name = repeated("\xe5\x9b\xbe", 400);
    result missing = run({{name}, ""});
    std::size_t colon = missing.err.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << missing.err;
    kept = between(missing.err.substr(0, colon), "xbm2pbm: ", "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_GT(kept.size(), 900u);
    EXPECT_EQ(kept, name.substr(0, kept.size() / 3 * 3));
    EXPECT_GT(missing.err.size(), colon + 3) << "no reason";

    if (!runner().empty()) GTEST_SKIP() << "the program's name is the runner's to give";
    invocation call{{"a.xbm", "b.xbm"}, ""};
    call.argv0 = "/bin/" + repeated(e_acute, 150);
    result named = run(call);
    kept = between(named.err, "usage: ", " [bitmapfile]\n");
    EXPECT_EQ(named.status, 1);
    EXPECT_GT(kept.size(), 200u) << named.err;
    EXPECT_LT(kept.size(), 300u);
    EXPECT_EQ(kept, repeated(e_acute, static_cast<int>(kept.size() / 2)));
}

// An array too large for the memory the program may have is reported as
// "out of memory" before anything is written.
TEST(cli_memory, allocation_failure_is_out_of_memory) {
#ifdef XBM2PBM_SANITIZED
    GTEST_SKIP() << "the sanitizers need more address space than the limit allows";
#endif
    if (!runner().empty()) GTEST_SKIP() << "limit applies to the runner";
    invocation call{{}, x11(2147483640, 8, "0x01,")};
    call.memory_limit = 256L << 20;
    result r = run(call);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "xbm2pbm: out of memory\n");
}

// Memory follows what is really read, not what the header claims: the
// array buffer is allocated but only the bytes read are touched.  (Figures
// for the program alone; the sanitizers add their own.)  A child's peak
// counts what it shared with this process when it was forked, so big
// fixtures are written to files and dropped before the program runs.
constexpr long base_rss_kib = 6 * 1024;

TEST(cli_memory, claimed_size_costs_nothing_until_read) {
#ifdef XBM2PBM_SANITIZED
    GTEST_SKIP() << "the sanitizers add their own memory";
#endif
    if (!runner().empty()) GTEST_SKIP() << "measures the runner";
    result r = run({{}, x11(2147483640, 8, "0x01, 0x02,")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "xbm2pbm: EOF / read error\n");
    EXPECT_LT(r.max_rss_kib, base_rss_kib);
}

TEST(cli_memory, peak_is_the_packed_image_and_one_row) {
#ifdef XBM2PBM_SANITIZED
    GTEST_SKIP() << "the sanitizers add their own memory";
#endif
    if (!runner().empty()) GTEST_SKIP() << "measures the runner";
    const long side = 8000;
    const long packed = side * side / 8;
    {
        std::string values;
        values.reserve(static_cast<std::size_t>(packed) * 6);
        for (long i = 0; i < packed; ++i) values += "0x5a, ";
        file("large.xbm", x11(side, side, values + "};"));
    }
    invocation call{{"large.xbm"}, ""};
    call.out = output_kind::null;
    result r = run(call);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_LT(r.max_rss_kib, packed / 1024 + side / 1024 + base_rss_kib);
    std::remove((temp_dir() + "/large.xbm").c_str());
}

// A header that claims an array near 2^31 - 1 bytes: where the address
// space is large the buffer is allocated (and never touched) and the missing
// values are reported; where it is not (a 32-bit program), the allocation
// fails.  Either way one message, no output, never a crash.
TEST(cli_memory, huge_claimed_array_fails_cleanly) {
    for (const std::string& text : {x11(2147483640, 8, "0x01, 0x02,"), x11(2147483647, 1, "0x01"),
                                    std::string("#define a_width 2147483632\n#define a_height 8\n"
                                                "static short a_bits[] = {\n0x0102,")}) {
        result r = run({{}, text});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err == "xbm2pbm: EOF / read error\n" || r.err == "xbm2pbm: out of memory\n" ||
                    r.err == "xbm2pbm: image dimensions out of range\n")
            << r.err;
    }
}

// A named file of 3 GiB, the image at its start and holes after it: on a
// 32-bit system the program opens it only with 64-bit file offsets.
TEST(cli_files, a_file_of_3_gib_opens) {
    std::string path = write_file("three-gib.xbm", nine_wide);
    struct stat status {};
    bool made = truncate(path.c_str(), off_t{3} << 30) == 0 && stat(path.c_str(), &status) == 0;
    if (!made || status.st_blocks > (64L << 20) / 512) {
        std::remove(path.c_str());
        GTEST_SKIP() << "the file system here makes no 3 GiB file with holes";
    }
    result r = run({{"three-gib.xbm"}, ""});
    std::remove(path.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, nine_wide_raw);
    EXPECT_EQ(r.err, "");
}

// A name that exists but cannot be opened gets the C library's own reason,
// not the directory's: a socket opens as no file (ENXIO on Linux).
TEST(cli_files, a_socket_is_reported_with_its_own_reason) {
    std::string path = temp_dir() + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    result r = run({{"socket"}, ""});
    close(sock);
    std::remove(path.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("xbm2pbm: socket: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("Is a directory"), std::string::npos) << r.err;
    // Under a runner the reason is the other system's.
    if (runner().empty()) {
        EXPECT_EQ(r.err, "xbm2pbm: socket: " + std::string(std::strerror(ENXIO)) + "\n");
    }
}

// File names in any script open, and a message names them as typed, in
// UTF-8.  The child's locale is UTF-8, so that Wine hands a Windows
// program its names rightly while its code page (1252, Western European)
// lacks these characters, as a Western Windows system's does.
TEST(cli_files, names_in_any_script_open_and_are_reported_as_typed) {
    for (const std::string name : {"\xe5\x9b\xbe\xe6\xa0\x87.xbm", "smile-\xf0\x9f\x98\x80.xbm",
                                   "\xce\xb5\xce\xb9\xce\xba\xcf\x8c\xce\xbd\xce\xb1.xbm"}) {
        result converted = run({{file(name, nine_wide)}, ""});
        EXPECT_EQ(converted.status, 0) << name;
        EXPECT_EQ(converted.out, nine_wide_raw) << name;
        EXPECT_EQ(converted.err, "") << name;
        std::remove((temp_dir() + "/" + name).c_str());
        result missing = run({{name}, ""});
        EXPECT_EQ(missing.status, 1) << name;
        EXPECT_EQ(missing.out, "") << name;
        EXPECT_EQ(missing.err, "xbm2pbm: " + name + ": No such file or directory\n");
    }
}

// A path longer than Windows' old limit of 260 characters opens.  Under
// Wine this cannot fail: Wine opens such a path for any program, one
// without the manifest's long-path declaration and with plain fopen
// included.  On Windows the declaration decides, and only windows_tests'
// check of the manifest guards it.
TEST(cli_files, a_path_of_over_260_characters_opens) {
    std::string folder(100, 'a');
    std::string path = folder + "/" + folder + "/" + folder;
    for (std::size_t end = folder.size(); end <= path.size(); end += folder.size() + 1)
        mkdir((temp_dir() + "/" + path.substr(0, end)).c_str(), 0700);
    std::string name = file(path + "/nine.xbm", nine_wide);
    result r = run({{name}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, nine_wide_raw);
    EXPECT_EQ(r.err, "");
}

// The bundled examples convert, and both forms give the same image.
TEST(cli_examples, both_forms_give_the_same_image) {
    result x11_result = run({{std::string(EXAMPLES_DIR) + "/smiley.xbm"}, ""});
    result x10_result = run({{std::string(EXAMPLES_DIR) + "/smiley-x10.xbm"}, ""});
    EXPECT_EQ(x11_result.status, 0);
    EXPECT_EQ(x10_result.status, 0);
    EXPECT_EQ(x11_result.out, slurp(std::string(EXAMPLES_DIR) + "/smiley.pbm"));
    EXPECT_EQ(x10_result.out, x11_result.out);
}

} // namespace
