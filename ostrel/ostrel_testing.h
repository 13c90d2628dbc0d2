// Switches for tests, fuzzers and benchmarks, not for programs built on
// ostrel: they make a run survive its report, cap the memory an image may
// have, and cap the vector level, so that every path can be driven and
// checked.  A program that only converts images never calls them.
#pragma once

#include "ostrel.h"

#include <cstddef>

// When a hook is set, a report is not printed: the hook receives the exit
// status and the message text (without the program prefix; empty for
// --help and --version) and must not return, typically by throwing.  If it
// does return, the run ends as usual.  Passing nullptr restores the normal
// behaviour.  The hook also clears the --plain setting so that every run in
// one process starts alike.
using pm_exit_hook = void (*)(int status, const char* message);
void pm_set_exit_hook(pm_exit_hook hook);

// pm_allocimage gives null for more than `most` bytes.  SIZE_MAX, the
// default, lifts the limit.
void pm_limit_allocimage(std::size_t most);

// Use `most` if the processor runs it, otherwise its best level (so a limit
// above what an x86 processor has caps nothing).  pm_limit_simd(pm_simd_best())
// lifts the limit.
void pm_limit_simd(pm_simd most);
