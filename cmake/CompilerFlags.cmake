# Compiler and linker settings shared by every target.

# Cheaper cold builds of the tests.
# Precompiled headers stay off, also for a cold build without the compiler cache (CI): with the
# test sources already compiled in batches, building the headers and loading them into each batch
# cost more than parsing them (the sanitizer build's visu, dataaccess, gui and appcore tests,
# pinned to 2 cores: 690 CPU-seconds with them against 620 without).
option(ZD_PRECOMPILE_HEADERS "Precompile the toolkit and test-framework headers" OFF)
option(ZD_UNITY_TESTS "Compile each test program's sources in batches (one translation unit per batch)" ON)
set(ZD_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity-built test program")
# A library's sources are compiled in batches too: most of a source's compile time goes to the
# toolkit headers it shares with its neighbours. A file-local name that two sources of a batch
# both define is a compile error at once; give such names their own spelling, or a shared home
# when they do the same thing (a source that must stay alone is listed in its library's
# UNITY_SKIP).
option(ZD_UNITY_LIBRARIES "Compile each library's sources in batches (one translation unit per batch)" ON)
set(ZD_UNITY_LIBRARY_BATCH 8 CACHE STRING "Sources per batch of a unity-built library")
set(ZD_UNITY_LIBRARY_NAMES common image processing datamodel dataaccess presets vtkext visu appcore
    toothseg widgets gui implants implantgui)
option(ZD_TESTS_O0 "Compile the test sources without optimisation (the libraries keep theirs)" ON)

find_program(ZD_CCACHE ccache)
if(ZD_CCACHE)
  # The cache serves sources built with a precompiled header only with these sloppiness
  # settings; they are set here so that every build gets them, whatever its environment.
  find_program(ZD_ENV env REQUIRED)
  set(_zd_launcher ${ZD_CCACHE})
  if(ZD_PRECOMPILE_HEADERS)
    set(_zd_launcher ${ZD_ENV}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${ZD_CCACHE})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${_zd_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_zd_launcher})
endif()

find_program(ZD_LLD ld.lld)
if(ZD_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Pinned float results (look-up tables, Gaussian kernels, conversions) need plain IEEE
# arithmetic: no fused multiply-add contraction, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)

# The libFuzzer build of the readers of outside bytes (scripts/fuzz.sh, clang only, tests/fuzz):
# every library a target drives is instrumented with the sanitizers and the fuzzer's coverage,
# not only the target's own source. (ZD_FUZZ_DICOM_READER is its former name.)
option(ZD_FUZZ "Build the libFuzzer targets of the readers of outside bytes" OFF)
option(ZD_FUZZ_DICOM_READER "Former name of ZD_FUZZ" OFF)
if(ZD_FUZZ_DICOM_READER)
  set(ZD_FUZZ ON CACHE BOOL "" FORCE)
endif()
if(ZD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZD_FUZZ needs clang (libFuzzer)")
  endif()
  set(ZD_SANITIZE ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZD_SANITIZE)
  # AddressSanitizer, and every undefined-behaviour check except the four pointer-kind checks
  # (vptr, alignment, null, object-size): they more than double the compile time of the
  # instrumented sources, a null access stops the program anyway, and AddressSanitizer reports
  # out-of-bounds accesses itself.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-sanitize=vptr,alignment,null,object-size -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Line tables are all the sanitizers' stack traces and the debugger's file:line need; full debug
# information doubles the compile time of the toolkit-heavy sources.
# The sanitizer build is a checking build: at -O1 (the optimisation the sanitizers are made for)
# every check stays and the instrumented sources compile in about half the time they take at -O2.
option(ZD_SANITIZE_O1 "Compile the sanitizer build at -O1" ON)
if(ZD_SANITIZE AND ZD_SANITIZE_O1)
  set(_zd_opt -O1)
else()
  set(_zd_opt -O2)
endif()
set(CMAKE_C_FLAGS_RELWITHDEBINFO "${_zd_opt} -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${_zd_opt} -g1 -DNDEBUG")
