// The stream checks of stream_checks.h as a program of their own, for a
// build without GoogleTest (newlib's): the way to the stream's buffer this
// C library must get, then the stream contract and a character put back,
// on files, every way, at every buffering, in binary and in text mode; a
// file that ends where a block read ahead ends; and 3 GiB into a file.
// Prints a line a check and exits with status 0 when all pass.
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
    static char storage[test_buffer_size];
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
            std::string form = std::string(x10 ? "X10, " : "X11, ") + way_name(way);
            for (buffering mode : {buffering::full, buffering::line, buffering::none}) {
                for (opening how : {opening::binary, opening::text}) {
                    std::string what = form + ", buffering " + buffering_name(mode) + ", " +
                                       opening_name(how) + ": ";
                    report(what + "stops right after the last value",
                           check_file_contract(x10, way, mode, how));
                    report(what + "reads a character put back first",
                           check_put_back(x10, way, mode, how, false) +
                               check_put_back(x10, way, mode, how, true));
                }
            }
            if (way == stream_way::read_ahead) {
                for (std::size_t blocks : {std::size_t{1}, std::size_t{2}}) {
                    for (bool complete : {true, false}) {
                        std::vector<unsigned char> image;
                        std::string text = block_end_bitmap(x10, blocks, complete, &image);
                        std::FILE* stream = file_of(text, buffering::full, storage);
                        report(form + ", a file " + (complete ? "complete" : "cut after a value") +
                                   " that ends where block " + std::to_string(blocks) + " ends",
                               stream == nullptr ? "no temporary file"
                                                 : check_block_end(stream, complete, image));
                        if (stream != nullptr) std::fclose(stream);
                    }
                }
            }
            std::string skipped;
            std::string failures = check_far_position(x10, way, &skipped);
            if (skipped.empty())
                report(form + ": stops right after the last value 3 GiB into a file", failures);
            else
                std::printf("skipped: %s, 3 GiB into a file: %s\n", form.c_str(), skipped.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
