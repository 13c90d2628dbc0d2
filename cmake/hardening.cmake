# Hardening of the programs, as Debian's dpkg-buildflags sets it for a
# package: fortified library calls, a stack protector, stack clash
# protection, control-flow protection on x86, a position-independent
# program, and relocations read-only and bound at start-up.  Flags a
# packager passes in (CXXFLAGS, LDFLAGS) still apply, and a _FORTIFY_SOURCE
# among them is left as it is.  The sanitizer and fuzz builds leave out
# fortification, whose checked calls the sanitizers replace.  The Windows
# program keeps the linker's defaults, ASLR and DEP (DYNAMIC_BASE,
# NX_COMPAT), and gains the stack protector, linked statically like the
# rest.
include(CheckCXXSourceCompiles)

if(MSVC)
  return()
endif()

add_compile_options(-fstack-protector-strong)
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
add_compile_options(-fPIE)
add_link_options(-pie)

add_compile_options(-fstack-clash-protection)
if(XBM2PBM_X86)
  add_compile_options(-fcf-protection)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
