// xbm2pbm: converts an X bitmap to a PBM image on standard output.
#include "driver.h"
#include "ostrel.h"
#include "xbm.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    pbm_init(&argc, argv);
    if (argc > 2) pm_usage("[bitmapfile]");
    std::FILE* input = argc == 2 ? pm_openr(argv[1]) : stdin;

    int width = 0;
    int height = 0;
    unsigned char* data = nullptr;
    xbm_read(input, &width, &height, &data);
    pm_close(input);

    write_packed_bitmap(stdout, width, height, data);
    pm_close(stdout);
    std::exit(0);
}
