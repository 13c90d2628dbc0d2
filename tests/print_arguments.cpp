// The reference for how a Windows C library splits a command line: prints
// the arguments it hands wmain, one to a line, each as the hexadecimal
// values of its UTF-16 units.  Built with the same toolchain as the
// program, so that both stand on the same C library.
#include <cstdio>

#include <fcntl.h>
#include <io.h>

int wmain(int argc, wchar_t* argv[]) {
    _setmode(_fileno(stdout), _O_BINARY); // lines end in \n alone
    for (int i = 0; i < argc; ++i) {
        for (const wchar_t* unit = argv[i]; *unit != L'\0'; ++unit)
            std::printf("%04x ", static_cast<unsigned>(*unit));
        std::printf("\n");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
