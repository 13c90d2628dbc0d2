// ostrel: the small imaging-support layer that xbm2pbm stands on.
//
// It gives a program the common start of a run (argument set-up), usage and
// error reports that end the run, opening and closing of streams, row
// allocation, and a writer for PBM images.
//
// Every report ends the run: the message goes to standard error as
// "<program>: <message>" and the process exits with status 1.  Nothing is
// returned to the caller.  (Tests and fuzzers, which must survive a failed
// run, install a hook instead: ostrel_testing.h.)
#pragma once

#include <cstddef>
#include <cstdio>

// Exit status of a run that ended in a report.
constexpr int pm_failure_status = 1;

// Takes the program name from argv[0] and removes from the argument vector
// the options this layer handles itself, lowering *argc to match (the
// strings themselves are left as they are):
//   --help     help text on standard output, status 0
//   --version  "<program> <version>" on standard output, status 0
//   --plain    the PBM writer uses the plain (P1) form
//   --         ends the options; every later argument is kept as it is
// Any other argument that starts with '-', except "-" alone, is reported as
// an unrecognised option.  Puts the standard streams into binary mode where
// the platform has a text mode.  On Windows the arguments are UTF-8, as
// pm_utf8_arguments gives them; elsewhere they are the system's bytes.
void pbm_init(int* argc, char* argv[]);

#if defined(_WIN32)
// The arguments of wmain, which the C library split from the command line
// in UTF-16, as a vector of UTF-8 strings for pbm_init, ended by a null,
// held until the run ends.  Every name converts: a lone surrogate, which a
// Windows name may hold, is kept in UTF-8's three-byte form, which
// pm_openr turns back into the same name.
void pm_utf8_arguments(int argc, wchar_t* wide[], char*** argv);
#endif

// "usage: <program> <synopsis>" on standard error; ends the run.
[[noreturn]] void pm_usage(const char* synopsis);

// "<program>: <message>" on standard error; ends the run.
[[noreturn]] void pm_error(const char* message);

// Opens a file for reading; "-" is standard input.  A file that cannot be
// opened, or that is not something a program can read as a file (a
// directory), is reported as "<name>: <reason>" and ends the run.  On
// Windows the name is UTF-8 (a name that is not is reported with the C
// library's reason for EILSEQ); elsewhere it is bytes.
std::FILE* pm_openr(const char* name);

// Closes a stream.  Standard output is flushed and checked first: any write
// error is reported as "write error: <reason>" and ends the run.
void pm_close(std::FILE* stream);

// A row of `count` elements of `size` bytes each.  The size is checked for
// overflow; a count of 0 is valid and gives a usable (empty) row.  Failure is
// reported as "out of memory".  Release with pm_freerow.
void* pm_allocrow(int count, int size);
void pm_freerow(void* row);

// Memory for an image of `bytes` bytes (0 gives a usable empty buffer), to
// be released with free(); null when it cannot be had.  Where the system
// backs memory with huge pages on request (Linux), a buffer of a megabyte or
// more is laid out for them, so that filling it costs a page fault for each
// 2 MiB rather than for each 4 KiB.
void* pm_allocimage(std::size_t bytes);

// The PBM writer.  The raw form (P4) is used unless `forceplain` is true or
// --plain was given, in which case the plain form (P1) is used.  Row
// elements are 0 (white) or 1 (black); only their lowest bit is looked at.  A write error is
// reported as "write error: <reason>" and ends the run.
void pbm_writepbminit(std::FILE* out, int cols, int rows, bool forceplain);
void pbm_writepbmrow(std::FILE* out, const unsigned char* row, int cols, bool forceplain);

// Vector instructions.  Parts with a faster path for a vector instruction
// set take it when the processor has that set, as this level says; the
// processor is asked once.  The plain path, taken at `none`, is the
// reference that every other level must match exactly.  The x86 levels
// each include the ones before them (SSE2, SSSE3, AVX2, AVX-512 with its
// byte instructions and VBMI); NEON is the level of every 64-bit Arm
// processor, and of the 32-bit ones that have it where the program is
// built for it (PM_NEON32).
enum class pm_simd { none, sse2, ssse3, avx2, avx512, neon };

// 1 in a 32-bit Arm program for ARMv7 Linux with hard float (Debian's
// armhf), built by GCC: it carries NEON code, compiled for NEON function by
// function, and runs it where the kernel reports NEON.  Other 32-bit Arm
// programs (ARMv6, soft float, no Linux) have no vector level, nor has one
// built by clang unless for NEON throughout (clang compiles no function
// for NEON on its own).
#if defined(__arm__) && defined(__ARM_PCS_VFP) && defined(__ARM_ARCH) && __ARM_ARCH >= 7 &&        \
    defined(__linux__) && (!defined(__clang__) || defined(__ARM_NEON))
#define PM_NEON32 1
#else
#define PM_NEON32 0
#endif

// The level to use: the processor's best, or a test's limit (ostrel_testing.h).
pm_simd pm_simd_level();

// The best level this processor runs.
pm_simd pm_simd_best();

// Whether this processor runs `level` (`none` always).
bool pm_simd_runs(pm_simd level);
