# The project's warnings on every target of its own code. They are errors
# where the project builds (scripts/build and CI turn KOLT_WERROR on); a
# packager's plain build with another compiler or optimisation level gets
# them as warnings, so a compiler's false positive cannot stop it.
option(KOLT_WERROR "Treat the project's warnings as errors" OFF)

set(KOLT_WARNINGS
  -Wall -Wextra -Wpedantic
  -Wshadow -Wconversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough -Wformat=2)
if(KOLT_WERROR)
  list(APPEND KOLT_WARNINGS -Werror)
endif()

function(kolt_warnings target)
  target_compile_options(${target} PRIVATE ${KOLT_WARNINGS})
endfunction()
