// The stream checks of stream_checks.h as a program of their own, for a
// build without GoogleTest (newlib's): the way to the stream's buffer this
// C library must get, then the stream contract and a character put back,
// on files, every way, at every buffering.  Prints a line a check and
// exits with status 0 when all pass.
#include "stream_checks.h"

#include <cstdio>
#include <string>

namespace {

int passed = 0;
int failed = 0;

void report(const std::string& what, const std::string& failure) {
    if (failure.empty()) {
        ++passed;
        std::printf("ok: %s\n", what.c_str());
    } else {
        ++failed;
        std::printf("FAILED: %s\n%s\n", what.c_str(), failure.c_str());
    }
}

} // namespace

int main() {
    const char* expected = expected_stream_unit();
    const char* found = stream_buffer_library();
    if (expected != nullptr) {
        std::string found_name = found != nullptr ? found : "";
        report(std::string("the C library's own way to the buffer, \"") + expected + "\"",
               found_name == expected ? "" : "found \"" + found_name + "\"");
    }
    for (bool x10 : {false, true}) {
        for (stream_way way :
             {stream_way::buffer, stream_way::read_ahead, stream_way::characters}) {
            for (buffering mode : {buffering::full, buffering::line, buffering::none}) {
                std::string what = std::string(x10 ? "X10, " : "X11, ") + way_name(way) +
                                   ", buffering " + buffering_name(mode) + ": ";
                report(what + "stops right after the last value",
                       check_file_contract(x10, way, mode));
                report(what + "reads a character put back first",
                       check_put_back(x10, way, mode, false) +
                           check_put_back(x10, way, mode, true));
            }
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
