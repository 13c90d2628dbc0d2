// The program as the benchmarks need it: the same run, capped at a level
// of vector instructions (XBM2PBM_SIMD_LIMIT), as on a processor with none
// beyond it, or reading the portable way (XBM2PBM_PORTABLE), as on a C
// library that shows no stream's buffer.
//
//     xbm2pbm_sse2 ARGS...    xbm2pbm_portable ARGS...    xbm2pbm_portable_none ARGS...
#include "driver.h"
#include "ostrel.h"
#include "ostrel_testing.h"
#include "xbm_testing.h"

namespace {

void set_switches() {
#if defined(XBM2PBM_SIMD_LIMIT)
    pm_limit_simd(XBM2PBM_SIMD_LIMIT);
#endif
#if defined(XBM2PBM_PORTABLE)
    xbm_use_portable_reading(true);
#endif
}

} // namespace

// The entry the program has on each system (converter/main.cpp).
#if defined(_WIN32)
int wmain(int argc, wchar_t* argv[]) {
    set_switches();
    convert_command_line(argc, argv);
}
#else
int main(int argc, char* argv[]) {
    set_switches();
    convert_command_line(argc, argv);
}
#endif
