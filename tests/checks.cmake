# Included by the CMake script tests: fail_listed(NAME WHAT) ends the
# script if the list in the variable NAME holds any fault, each on a line
# of its own (an error's message would be wrapped), with WHAT and their
# count as the error.
function(fail_listed name what)
  if(${name})
    list(JOIN ${name} "\n" listed)
    list(LENGTH ${name} count)
    message(NOTICE "${listed}")
    message(FATAL_ERROR "${what} (${name} above: ${count})")
  endif()
endfunction()
