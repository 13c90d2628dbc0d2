// The program as it runs on a processor with no vector instructions beyond
// a given level, for benchmarks: main.cpp is built here with its main()
// renamed, and this main() sets the limit first.
//
//     xbm2pbm_sse2 ARGS...    xbm2pbm_scalar ARGS...
#include "ostrel.h"

int xbm2pbm_main(int argc, char* argv[]);

int main(int argc, char* argv[]) {
    pm_limit_simd(XBM2PBM_SIMD_LIMIT);
    return xbm2pbm_main(argc, argv);
}
