// Ends with an access violation that nothing handles, as a program that
// crashes does: it writes to a page that may not be touched.  Should the
// write not fault, it ends with status 0, which fails its tests.
#include <windows.h>

int main() {
    void* page = VirtualAlloc(nullptr, 1, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (page != nullptr) *static_cast<volatile char*>(page) = 1;
    return 0;
}
