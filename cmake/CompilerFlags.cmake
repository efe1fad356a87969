# Compiler and linker settings shared by every target.

find_program(ZD_CCACHE ccache)
if(ZD_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZD_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZD_CCACHE})
endif()

find_program(ZD_LLD ld.lld)
if(ZD_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Pinned float results (look-up tables, Gaussian kernels, conversions) need plain IEEE
# arithmetic: no fused multiply-add contraction, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(ZD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Line tables are all the sanitizers' stack traces and the debugger's file:line need; full debug
# information doubles the compile time of the toolkit-heavy sources.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
