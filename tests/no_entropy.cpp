// getentropy for a C library that leaves it to a system there is none of
// (newlib on bare metal): there is no entropy to give.
#include <cerrno>
#include <cstddef>

extern "C" int getentropy(void* buffer, std::size_t length);

extern "C" int getentropy(void*, std::size_t) {
    errno = ENOSYS;
    return -1;
}
