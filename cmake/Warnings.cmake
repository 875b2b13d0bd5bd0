function(cw_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  # GCC 12 warns -Wrestrict inside libstdc++'s own string concatenation ("R" + std::to_string(n))
  # once it is inlined at -O3: a false positive of that compiler (GCC bug 105329, mended in 13),
  # printed a hundred times by a release build. Other compilers keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CARWORKS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
