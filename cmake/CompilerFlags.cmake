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

# The libFuzzer build of the DICOM reader (scripts/fuzz.sh, clang only): every library it drives
# (reader, codecs, data model, image library) is instrumented with the sanitizers and the
# fuzzer's coverage, not only the target's own source.
option(ZD_FUZZ_DICOM_READER "Build and briefly run the libFuzzer target of the DICOM reader" OFF)
if(ZD_FUZZ_DICOM_READER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZD_FUZZ_DICOM_READER needs clang (libFuzzer)")
  endif()
  set(ZD_SANITIZE ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Line tables are all the sanitizers' stack traces and the debugger's file:line need; full debug
# information doubles the compile time of the toolkit-heavy sources.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
