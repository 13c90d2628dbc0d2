# Read after CMake's rules for compilers on Apple systems, by the macOS
# builds made with Zig: CMake asks the linker too for verbose output (-v)
# when it learns the compiler's implicit libraries, and Zig's linker for
# macOS takes no -v.  The compiler's own -v is enough.
set(CMAKE_C_VERBOSE_FLAG "-v")
set(CMAKE_CXX_VERBOSE_FLAG "-v")
