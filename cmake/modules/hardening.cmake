# Hardening of the programs, as Debian's dpkg-buildflags sets it for a
# package: fortified library calls, a stack protector, stack clash
# protection, control-flow protection on x86, a position-independent
# program, and, where the programs are ELF files, relocations read-only and
# bound at start-up.  Flags a packager passes in (CXXFLAGS, LDFLAGS) still
# apply, and a _FORTIFY_SOURCE among them is left as it is; one that the
# compiler itself predefines (Ubuntu's, Alpine's and Gentoo's GCC do) is
# replaced.  The sanitizer and fuzz builds leave out fortification, whose
# checked calls the sanitizers replace.  The Windows programs keep the
# linker's defaults, ASLR and DEP (DYNAMIC_BASE, NX_COMPAT), and gain the
# stack protector, linked statically like the rest.
#
# A flag goes to the compiler or linker only if it takes it for this
# target without a word: clang, for one, has no stack clash protection for
# macOS and says so for every file compiled.
include(CheckCXXSourceCompiles)
include(CMakeCheckCompilerFlagCommonPatterns)

# Adds each option given that the compiler (`how` compile: a file compiled)
# or the linker (`how` link: a program linked) takes for this target
# without a word.  CMake's own checks let clang's "argument unused during
# compilation" pass, and GNU ld's "-z relro ignored" (for a program that is
# never loaded dynamically).
function(add_supported_options how)
  check_compiler_flag_common_patterns(patterns)
  foreach(option ${ARGN})
    string(TOUPPER "XBM2PBM_${how}_TAKES${option}" takes)
    string(MAKE_C_IDENTIFIER ${takes} takes)
    if(how STREQUAL "link")
      set(CMAKE_REQUIRED_LINK_OPTIONS ${option})
    else()
      set(CMAKE_REQUIRED_FLAGS ${option})
      set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    endif()
    check_cxx_source_compiles("int main() { return 0; }" ${takes} ${patterns}
                              FAIL_REGEX "argument unused during compilation"
                              FAIL_REGEX "-z [a-z]+ ignored")
    if(${takes} AND how STREQUAL "link")
      add_link_options(${option})
    elseif(${takes})
      add_compile_options(${option})
    endif()
  endforeach()
endfunction()

add_supported_options(compile -fstack-protector-strong)

# GCC cannot align the stack to 32 bytes on 64-bit Windows, so a 256-bit
# value it keeps there and moves with an aligned move (vmovdqa) may fault.
# The assembler turns every aligned vector move into an unaligned one, of
# the same speed on aligned data.  (Debian's GCC already writes only
# unaligned ones; another, MSYS2's say, may not.)  tests/vector_moves_test.sh
# checks the programs.
if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_supported_options(compile -Wa,-muse-unaligned-vector-move)
endif()

if(WIN32)
  # The link brings in the protector's runtime (libssp).
  add_link_options(-fstack-protector-strong)
  return()
endif()

# Fortification works only where the compiler optimises: in CMake's
# optimising configurations, or in any when the packager's flags ask for
# optimisation (a build type of None, as debhelper gives, with -O2 among
# CXXFLAGS).  XBM2PBM_OPTIMISED says whether this build does, for the test
# of the program's hardening.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(CMAKE_CXX_FLAGS MATCHES "(^| )-O([1-9sgz]|fast)?( |$)")
  set(optimising 1)
  set(XBM2PBM_OPTIMISED ON)
else()
  set(optimising "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  if(build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
    set(XBM2PBM_OPTIMISED ON)
  else()
    set(XBM2PBM_OPTIMISED OFF)
  endif()
endif()

if(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  # The packager's choice.
elseif(XBM2PBM_SANITIZE)
  add_compile_options(-U_FORTIFY_SOURCE)
else()
  # Level 3 checks sizes known only at run time too, where the compiler can
  # compute them.
  check_cxx_source_compiles([[
    #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
    #error no dynamic object sizes
    #endif
    int main() { return 0; }]] XBM2PBM_HAS_DYNAMIC_OBJECT_SIZE)
  if(XBM2PBM_HAS_DYNAMIC_OBJECT_SIZE)
    set(fortify_level 3)
  else()
    set(fortify_level 2)
  endif()
  # Undefined first, so that a level the compiler predefines gives way
  # without a "redefined" warning.  Both are compile options, which keep
  # their order on the command line (definitions would come first).
  add_compile_options(
    "$<${optimising}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>")
endif()

# Every library here goes into a program, so all of it is compiled as a
# position-independent executable's code (not as a shared library's, whose
# globals would be reached through the GOT in the hot loops): on a system
# whose loader places programs at random.  A program for no operating
# system (CMake's "Generic", such as newlib on bare metal) has no loader: a
# linker takes -pie there too, and writes a program that asks for one.  A
# toolchain file sets XBM2PBM_NO_PIE where its static programs cannot be
# position-independent.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Generic" AND NOT XBM2PBM_NO_PIE)
  add_supported_options(compile -fPIE)
  add_supported_options(link -pie)
endif()
add_supported_options(compile -fstack-clash-protection)
if(XBM2PBM_X86)
  add_supported_options(compile -fcf-protection)
endif()

# Options of ELF linkers, tried where the compiler writes ELF files (CMake
# reads the format off the file it compiles to identify the compiler), not
# guessed from the system: not for Mach-O (macOS) nor for PE (Cygwin,
# MSYS2).
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  add_supported_options(link -Wl,-z,relro -Wl,-z,now)
endif()
