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

if(ZD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
