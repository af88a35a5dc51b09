# Warnings for every target of the project; the build stays free of them.
function(glyph_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(GLYPH_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(GLYPH_WARNINGS_AS_ERRORS "Treat warnings as errors" OFF)
