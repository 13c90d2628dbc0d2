# The family of vector instructions of a processor, as CMAKE_SYSTEM_PROCESSOR
# names it: x86 (32 or 64 bits), arm64, arm (32 bits) or other.  The build
# asks it for its own processor; the documents' check for each preset's.
function(xbm2pbm_processor_family processor result)
  if(processor MATCHES "^(x86_64|AMD64|amd64|i.86|x86)$")
    set(${result} x86 PARENT_SCOPE)
  elseif(processor MATCHES "^(aarch64|arm64|ARM64)$")
    set(${result} arm64 PARENT_SCOPE)
  elseif(processor MATCHES "^arm")
    set(${result} arm PARENT_SCOPE)
  else()
    set(${result} other PARENT_SCOPE)
  endif()
endfunction()
