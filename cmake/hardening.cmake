# Hardening of the programs, as Debian's dpkg-buildflags sets it for a
# package: fortified library calls, a stack protector, stack clash
# protection, control-flow protection on x86, a position-independent
# program, and, on ELF systems, relocations read-only and bound at
# start-up.  Flags a packager passes in (CXXFLAGS, LDFLAGS) still apply,
# and a _FORTIFY_SOURCE among them is left as it is.  The sanitizer and
# fuzz builds leave out fortification, whose checked calls the sanitizers
# replace.  The Windows programs keep the linker's defaults, ASLR and DEP
# (DYNAMIC_BASE, NX_COMPAT), and gain the stack protector, linked
# statically like the rest.
#
# A flag goes to the compiler or linker only if it takes it for this
# target without a word: clang, for one, has no stack clash protection for
# macOS and says so for every file compiled.
include(CheckCXXSourceCompiles)
include(CMakeCheckCompilerFlagCommonPatterns)

if(MSVC)
  return()
endif()

# Adds each option given that the compiler (`how` compile: a file compiled)
# or the linker (`how` link: a program linked) takes for this target
# without a word.  CMake's own checks let clang's "argument unused during
# compilation" pass.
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
                              FAIL_REGEX "argument unused during compilation")
    if(${takes} AND how STREQUAL "link")
      add_link_options(${option})
    elseif(${takes})
      add_compile_options(${option})
    endif()
  endforeach()
endfunction()

add_supported_options(compile -fstack-protector-strong)
if(WIN32)
  # The link brings in the protector's runtime (libssp).
  add_link_options(-fstack-protector-strong)
  return()
endif()

if(NOT XBM2PBM_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  # Level 3 checks sizes known only at run time too, where the compiler can
  # compute them.  Fortification works only with optimisation.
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
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=${fortify_level}>)
endif()

# Every library here goes into a program, so all of it is compiled as a
# position-independent executable's code (not as a shared library's, whose
# globals would be reached through the GOT in the hot loops).
add_supported_options(compile -fPIE -fstack-clash-protection)
add_supported_options(link -pie)
if(XBM2PBM_X86)
  add_supported_options(compile -fcf-protection)
endif()

# Options of ELF linkers (every system here but macOS and Windows), which
# Apple's linker does not take.
if(NOT APPLE)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
