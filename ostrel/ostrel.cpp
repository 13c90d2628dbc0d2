// ostrel, the imaging-support layer under xbm2pbm: the start of a run and
// its options, the reports that end a run, opening and closing streams,
// rows and image memory, and the PBM writer (its vector packing is in
// pack_*.cpp, the processor's level in simd.cpp).
#include "ostrel.h"
#include "ostrel_testing.h"

#include "pack.h"
#include "platform.h"
#include "stream_position.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

// A file of 2 GiB or more opens, and is looked at with fstat, on a 32-bit
// Linux system too: its off_t has 64 bits (_FILE_OFFSET_BITS, set by the
// build), or fopen fails with EOVERFLOW.
#if defined(__linux__)
static_assert(sizeof(off_t) >= 8, "a 64-bit off_t: build with _FILE_OFFSET_BITS=64");
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif

#ifndef OSTREL_PROGRAM_VERSION
#define OSTREL_PROGRAM_VERSION "unknown"
#endif

namespace {

constexpr const char default_program_name[] = "xbm2pbm";
constexpr const char msg_write_error[] = "write error";
constexpr const char msg_unrecognised_option[] = "unrecognised option";

constexpr const char help_text[] =
    "Convert an X bitmap (X11 or X10 form) to a PBM image on standard output.\n"
    "With no bitmapfile, or when it is -, read standard input.\n"
    "\n"
    "  --plain     write the plain (ASCII, P1) form of PBM instead of raw (P4)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: a later argument is a file name\n";

// A message is composed into a fixed buffer; file names in it are cut short
// rather than allowed to overflow.  (So what snprintf returns never matters
// here: a longer text is cut to fit, and a "%s" conversion cannot fail.)
constexpr std::size_t message_size = 1024;

// Streams are read and written in blocks of this size: a few large reads
// and writes cost far less than the many small ones of the C library's
// default.  One input file at a time has a block of its own.
constexpr std::size_t stream_block_size = 1 << 16;
char stdin_block[stream_block_size];
char stdout_block[stream_block_size];
char file_block[stream_block_size];
std::FILE* file_block_owner = nullptr;

// The program's name, cut short where a path is very long, so that every
// line of a report has room for it.
constexpr std::size_t program_name_size = 256;
char program_name_storage[program_name_size];
const char* program_name = default_program_name;
bool plain_requested = false;
std::size_t image_limit = SIZE_MAX; // pm_limit_allocimage
pm_exit_hook exit_hook = nullptr;

[[noreturn]] void end_run(int status, const char* message) {
    if (exit_hook != nullptr) exit_hook(status, message);
    std::exit(status);
}

// Where snprintf has filled `size` bytes, and so may have cut a text short
// in the middle of a UTF-8 character, drops that character's first bytes:
// a name cut short ends on a whole character.
void end_on_character(char* text, std::size_t size) {
    std::size_t length = std::strlen(text);
    if (length + 1 < size) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The last character's first byte: back over at most three that follow one.
    std::size_t first = length;
    while (first > 0 && length - first < 3 && (bytes[first - 1] & 0xC0) == 0x80) --first;
    if (first == 0) return;
    --first;
    std::size_t whole = 1;
    if (bytes[first] >= 0xF0)
        whole = 4;
    else if (bytes[first] >= 0xE0)
        whole = 3;
    else if (bytes[first] >= 0xC0)
        whole = 2;
    if (length - first < whole) text[first] = '\0';
}

// Writes "<program>: <message>" and a newline as one report.
void report_line(const char* message) {
    char line[program_name_size + message_size + 2];
    (void)std::snprintf(line, sizeof line, "%s: %s\n", program_name, message);
    platform_report(line);
}

// Reports "<program>: <what>" or "<program>: <what>: <detail>" and ends the
// run.  A `what` too long for the message (a file's name) is cut short
// first, so that the detail (the reason) still shows.
[[noreturn]] void report(const char* what, const char* detail) {
    char message[message_size];
    std::size_t room = sizeof message;
    if (detail != nullptr) {
        std::size_t needed = std::strlen(detail) + 3; // ": ", the detail, its end
        room = needed < sizeof message / 2 ? sizeof message - needed + 1 : sizeof message / 2;
    }
    (void)std::snprintf(message, room, "%s", what);
    end_on_character(message, room);
    if (detail != nullptr) {
        std::size_t length = std::strlen(message);
        (void)std::snprintf(message + length, sizeof message - length, ": %s", detail);
        end_on_character(message, sizeof message);
    }
    if (exit_hook == nullptr) report_line(message);
    end_run(pm_failure_status, message);
}

[[noreturn]] void report_write_error(int error) {
    report(msg_write_error, error != 0 ? std::strerror(error) : "unknown error");
}

// Reports the write that just failed.
[[noreturn]] void report_failed_write() {
    report_write_error(platform_write_error());
}

// The program name is the last component of argv[0], without ".exe" on
// Windows, so that messages read the same however the program was invoked.
const char* base_name(const char* path) {
    if (path == nullptr || *path == '\0') return default_program_name;
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return *base != '\0' ? base : default_program_name;
}

void print_and_exit(const char* text) {
    if (std::fputs(text, stdout) == EOF) report_failed_write();
    pm_close(stdout);
    end_run(0, "");
}

void write_bytes(std::FILE* out, const void* bytes, std::size_t count) {
    if (count != 0 && std::fwrite(bytes, 1, count, out) != count) report_failed_write();
}

// Raw rows are packed eight pixels to a byte, leftmost pixel in the most
// significant bit; the pad bits after the last pixel are 0.  An element's
// least significant bit decides its colour.  Byte i of `word` (bits 8i to
// 8i + 7) is element i.
unsigned char pack_word(std::uint64_t word) {
    // With one bit in each byte, element i (byte i) lands in bit 7 - i of
    // the top byte, and no two products overlap.
    word &= 0x0101010101010101u;
    return static_cast<unsigned char>((word * 0x8040201008040201u) >> 56);
}

unsigned char pack_eight(const unsigned char* elements) {
    std::uint64_t word = 0;
    std::memcpy(&word, elements, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return pack_word(word);
}

// Packs whole groups of eight elements into `packed`, with vectors where
// the processor has them.
void pack_groups(pm_simd level, const unsigned char* row, std::size_t groups,
                 unsigned char* packed) {
    std::size_t i = 0;
    switch (level) {
    case pm_simd::neon:
        i = pack_groups_neon(row, groups, packed);
        break;
    case pm_simd::avx512:
        i = pack_groups_avx512(row, groups, packed);
        break;
    case pm_simd::avx2:
        i = pack_groups_avx2(row, groups, packed);
        break;
    case pm_simd::ssse3:
        i = pack_groups_ssse3(row, groups, packed);
        break;
    case pm_simd::sse2:
        i = pack_groups_sse2(row, groups, packed);
        break;
    case pm_simd::none:
        break;
    }
    for (; i < groups; ++i) packed[i] = pack_eight(row + 8 * i);
}

// The last byte of a row whose last group has `rest` elements (1 to 7), at
// `last` in a row of `cols` elements; its pad bits are 0.  Where the row
// has eight elements or more, the eight that end the row are packed and
// shifted so that the last group's first element lands in the top bit.
unsigned char pack_last_group(const unsigned char* last, std::size_t rest, int cols) {
    if (cols >= 8) return static_cast<unsigned char>(pack_eight(last + rest - 8) << (8 - rest));
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < rest; ++i) word |= std::uint64_t{last[i]} << (8 * i);
    return pack_word(word);
}

// A raw row is packed a chunk at a time into a buffer of its own, each
// chunk written with one call; the last group of a row whose width is not
// a multiple of 8 goes with the last chunk.  The buffer is not on the
// stack: a frame that large would be probed page by page on every row in a
// hardened build.
constexpr std::size_t packed_chunk_groups = 4096;
unsigned char packed_chunk[packed_chunk_groups + 1];

// One byte written, without the stream's lock where the C library has a
// write for that (the program has one thread).
void put_byte(unsigned char byte, std::FILE* out) {
#if defined(HAVE_PUTC_UNLOCKED)
    int put = putc_unlocked(byte, out);
#elif defined(HAVE__PUTC_NOLOCK)
    int put = _putc_nolock(byte, out);
#else
    int put = std::putc(byte, out);
#endif
    if (put == EOF) report_failed_write();
}

// A row of this many bytes or fewer is packed and written a byte at a
// time: a call of fwrite costs more than such a row's bytes.
constexpr std::size_t small_row_bytes = 16;

void write_small_row(std::FILE* out, const unsigned char* row, int cols) {
    std::size_t groups = static_cast<std::size_t>(cols) / 8;
    const std::size_t rest = static_cast<std::size_t>(cols) % 8;
    for (std::size_t i = 0; i < groups; ++i) put_byte(pack_eight(row + 8 * i), out);
    if (rest != 0) put_byte(pack_last_group(row + 8 * groups, rest, cols), out);
}

void write_raw_row(std::FILE* out, const unsigned char* row, int cols) {
    std::size_t groups = static_cast<std::size_t>(cols) / 8;
    const std::size_t rest = static_cast<std::size_t>(cols) % 8;
    if (groups + (rest != 0 ? 1 : 0) <= small_row_bytes) {
        write_small_row(out, row, cols);
        return;
    }
    const pm_simd level = pm_simd_level();
    for (;;) {
        std::size_t chunk = groups < packed_chunk_groups ? groups : packed_chunk_groups;
        pack_groups(level, row, chunk, packed_chunk);
        row += 8 * chunk;
        groups -= chunk;
        if (groups == 0) {
            if (rest != 0) packed_chunk[chunk++] = pack_last_group(row, rest, cols);
            write_bytes(out, packed_chunk, chunk);
            return;
        }
        write_bytes(out, packed_chunk, chunk);
    }
}

// Plain rows are '0' and '1' characters, at most 70 to a line.
constexpr int plain_line_length = 70;

// Kept out of line, so that a raw row's call does not pay for this one's
// frame.
[[gnu::noinline]] void write_plain_row(std::FILE* out, const unsigned char* row, int cols) {
    char line[plain_line_length + 1];
    for (int col = 0; col < cols; col += plain_line_length) {
        int end = cols - col < plain_line_length ? cols - col : plain_line_length;
        for (int i = 0; i < end; ++i) line[i] = (row[col + i] & 1) != 0 ? '1' : '0';
        line[end] = '\n';
        write_bytes(out, line, static_cast<std::size_t>(end) + 1);
    }
}

} // namespace

void pbm_init(int* argc, char* argv[]) {
    platform_start();
    // Without the large blocks the streams keep the C library's own
    // buffers: slower, no less correct.
    (void)std::setvbuf(stdin, stdin_block, _IOFBF, sizeof stdin_block);
    (void)std::setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
    (void)std::snprintf(program_name_storage, sizeof program_name_storage, "%s",
                        base_name(*argc > 0 ? argv[0] : nullptr));
    end_on_character(program_name_storage, sizeof program_name_storage);
    platform_program_name(program_name_storage);
    program_name = program_name_storage;

    int kept = *argc > 0 ? 1 : 0;
    bool options_ended = false;
    for (int i = kept; i < *argc; ++i) {
        const char* arg = argv[i];
        if (options_ended || arg[0] != '-' || arg[1] == '\0') {
            argv[kept++] = argv[i];
        } else if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
        } else if (std::strcmp(arg, "--plain") == 0) {
            plain_requested = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            char usage[message_size];
            (void)std::snprintf(usage, sizeof usage, "usage: %s [options] [bitmapfile]\n",
                                program_name);
            if (std::fputs(usage, stdout) == EOF) report_failed_write();
            print_and_exit(help_text);
        } else if (std::strcmp(arg, "--version") == 0) {
            char version[message_size];
            (void)std::snprintf(version, sizeof version, "%s %s\n", program_name,
                                OSTREL_PROGRAM_VERSION);
            print_and_exit(version);
        } else {
            // The option cut short to fit the message, its closing quote kept.
            char quoted[message_size - sizeof msg_unrecognised_option - 2];
            (void)std::snprintf(quoted, sizeof quoted - 1, "'%s", arg);
            end_on_character(quoted, sizeof quoted - 1);
            std::size_t length = std::strlen(quoted); // at most sizeof quoted - 2
            quoted[length] = '\'';
            quoted[length + 1] = '\0';
            report(msg_unrecognised_option, quoted);
        }
    }
    *argc = kept;
    argv[kept] = nullptr; // terminated as main() received it
}

void pm_usage(const char* synopsis) {
    char message[message_size];
    (void)std::snprintf(message, sizeof message, "usage: %s %s", program_name, synopsis);
    end_on_character(message, sizeof message);
    if (exit_hook == nullptr) {
        char line[message_size + 1];
        (void)std::snprintf(line, sizeof line, "%s\n", message);
        platform_report(line);
    }
    end_run(pm_failure_status, message);
}

void pm_error(const char* message) {
    report(message, nullptr);
}

std::FILE* pm_openr(const char* name) {
    if (std::strcmp(name, "-") == 0) return stdin;
    std::FILE* stream = platform_open(name);
    int error = errno;
    // A directory opens as a file on some systems and fails with a vague
    // reason on others; either way it is reported as what it is.  The
    // stream opened is looked at itself where the C library says which
    // file it reads.
#if defined(HAVE_FILENO_FSTAT)
    struct stat status {};
    bool directory = stream != nullptr
                         ? fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)
                         : platform_is_directory(name);
#else
    bool directory = platform_is_directory(name);
#endif
    if (directory) {
        // Closing a stream that was only opened loses nothing.
        if (stream != nullptr) (void)std::fclose(stream);
        report(name, std::strerror(EISDIR));
    }
    if (stream == nullptr) report(name, std::strerror(error));
    if (file_block_owner == nullptr &&
        std::setvbuf(stream, file_block, _IOFBF, sizeof file_block) == 0)
        file_block_owner = stream;
    return stream;
}

void pm_close(std::FILE* stream) {
    if (stream != stdout) {
        if (stream == file_block_owner) file_block_owner = nullptr;
        // An input stream holds nothing that closing it could lose, but it
        // may have read ahead of what was used.  A file given as standard
        // input goes on to whoever reads it next (a second conversion, the
        // rest of a script), so its offset is left where the stream stands.
        // A pipe or a terminal has no position, and what was read ahead from
        // it is gone.
        stream_position at = 0;
        if (stream_tell(stream, &at))
            platform_close_at(stream, at);
        else
            (void)std::fclose(stream);
        return;
    }
    // A write error may have been recorded by an earlier write whose errno
    // is gone; flushing again gives the reason in most cases.
    errno = 0;
    bool failed = std::fflush(stream) != 0 || std::ferror(stream) != 0;
    int error = platform_write_error();
    if (std::fclose(stream) != 0 && !failed) {
        failed = true;
        error = platform_write_error();
    }
    if (failed) report_write_error(error);
}

void* pm_allocrow(int count, int size) {
    if (count < 0 || size <= 0) pm_error(msg_out_of_memory);
    std::size_t bytes = static_cast<std::size_t>(count);
    if (bytes > SIZE_MAX / static_cast<std::size_t>(size)) pm_error(msg_out_of_memory);
    bytes *= static_cast<std::size_t>(size);
    // malloc(0) may return a null pointer; an empty row is not a failure.
    void* row = std::malloc(bytes != 0 ? bytes : 1);
    if (row == nullptr) pm_error(msg_out_of_memory);
    return row;
}

void* pm_allocimage(std::size_t bytes) {
    if (bytes > image_limit) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A page fault costs microseconds on a virtual machine; a 4000 x 4000
    // image would take some 490 of them, more than the rest of its reading.
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    if (bytes >= huge_page / 2 && bytes <= SIZE_MAX - huge_page) {
        std::size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
        void* image = nullptr;
        if (posix_memalign(&image, huge_page, whole) != 0) return nullptr;
        madvise(image, whole, MADV_HUGEPAGE); // a hint: without it, ordinary pages
        return image;
    }
#endif
    return std::malloc(bytes != 0 ? bytes : 1); // malloc(0) may return null
}

void pm_limit_allocimage(std::size_t most) {
    image_limit = most;
}

void pm_freerow(void* row) {
    std::free(row);
}

void pbm_writepbminit(std::FILE* out, int cols, int rows, bool forceplain) {
    bool plain = forceplain || plain_requested;
    if (std::fprintf(out, "%s\n%d %d\n", plain ? "P1" : "P4", cols, rows) < 0)
        report_failed_write();
}

void pbm_writepbmrow(std::FILE* out, const unsigned char* row, int cols, bool forceplain) {
    if (forceplain || plain_requested)
        write_plain_row(out, row, cols);
    else
        write_raw_row(out, row, cols);
}

void pm_set_exit_hook(pm_exit_hook hook) {
    exit_hook = hook;
    plain_requested = false;
}
