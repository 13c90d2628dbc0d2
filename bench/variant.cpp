// The program as the benchmarks need it, built from main.cpp with its
// main() renamed, behind this one: capped at a level of vector instructions
// (XBM2PBM_SIMD_LIMIT), as on a processor with none beyond it, and reading
// the portable way (XBM2PBM_PORTABLE), as on a C library that shows no
// stream's buffer.
//
//     xbm2pbm_sse2 ARGS...    xbm2pbm_portable ARGS...    xbm2pbm_portable_none ARGS...
#include "ostrel.h"
#include "ostrel_testing.h"
#include "xbm.h"
#include "xbm_testing.h"

int xbm2pbm_main(int argc, char* argv[]);

int main(int argc, char* argv[]) {
#if defined(XBM2PBM_SIMD_LIMIT)
    pm_limit_simd(XBM2PBM_SIMD_LIMIT);
#endif
#if defined(XBM2PBM_PORTABLE)
    xbm_use_portable_reading(true);
#endif
    return xbm2pbm_main(argc, argv);
}
