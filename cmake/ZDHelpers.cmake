# zd_existing_targets(<out> <target>...): the targets of the list that exist now (libraries
# without sources yet are skipped by zd_add_library, so an upper library links them only once
# they exist).
function(zd_existing_targets out)
  set(_found)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      list(APPEND _found ${t})
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# zd_add_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE <regex>]
#                [UNITY_SKIP <file>...])
#   One static library per folder of src/, target zd_<name>, alias zd::<name>. Every .cpp/.c
#   file of the folder (recursively) is compiled, so adding a file needs no edit here.
#   Headers are included as "<name>/Header.h" (src/ is the include root).
#   With ZD_UNITY_LIBRARIES the sources are compiled in batches; UNITY_SKIP <file>... (relative
#   to the folder): these are compiled alone (their file-local names clash with a neighbour's).
function(zd_add_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "PUBLIC_DEPS;PRIVATE_DEPS;UNITY_SKIP" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  list(SORT _srcs)
  if(NOT _srcs)
    message(STATUS "zd: library ${name} has no sources yet, skipped")
    return()
  endif()
  add_library(zd_${name} STATIC ${_srcs})
  add_library(zd::${name} ALIAS zd_${name})
  target_include_directories(zd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zd_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zd_unity_library(zd_${name} ${ARG_UNITY_SKIP})
endfunction()

# zd_unity_library(<target> [<file>...]): the library's sources compiled in batches when
# ZD_UNITY_LIBRARIES is on (the listed files, relative to the current folder, alone). Most of a
# source's compile time goes to the toolkit headers it shares with its neighbours and to the
# inline code of those headers, which a batch parses and instruments once.
function(zd_unity_library target)
  string(REGEX REPLACE "^zd_" "" _name "${target}")
  if(NOT ZD_UNITY_LIBRARIES OR NOT TARGET ${target} OR NOT _name IN_LIST ZD_UNITY_LIBRARY_NAMES)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                        UNITY_BUILD_BATCH_SIZE ${ZD_UNITY_LIBRARY_BATCH})
  # A class of a source's anonymous namespace used in another class of it: included into a
  # batch, the source looks like a header to the compiler, which would warn about each.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(f IN LISTS ARGN)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# zd_link_data(<target>): the program's run-time data folder (data/ of the source tree) linked
# beside the target's executable as "data", where ProgramDataDirectory() finds it. The link is
# made when the build is configured, once per folder: several executables share a folder, and
# links made after each of them is linked raced one another in a parallel build.
function(zd_link_data target)
  get_target_property(_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT _dir)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
      set(_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
      set(_dir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
  file(MAKE_DIRECTORY ${_dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/data ${_dir}/data SYMBOLIC RESULT _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "zd: cannot link the data folder beside ${target}: ${_result}")
  endif()
endfunction()

# zd_add_test(<library> [DEPS ...] [VTK] [RESOURCE_LOCK <name>] [OWN_DISPLAY | DISPLAY_LAUNCHER
#             [CASES <file>]])
#   One GoogleTest executable per library, test_<library>, built from every .cpp of the
#   folder; every test is labelled <library> (ctest -L <library>). Each suite is one CTest test,
#   <library>.<Suite>, running the suite's tests in one process: the start-up of a sanitized
#   test executable (its shared libraries, a GUI toolkit) and its leak check at exit cost more
#   than most tests. One test alone: `test_<library> --gtest_filter=Suite.Test` in the build
#   folder's tests/<library>.
#   VTK: the executable creates render windows or mappers (adds VTK's module init).
#   RESOURCE_LOCK: tests holding the same lock never run at once (something they share that
#   two of them must not use together).
#   NO_UNITY: the sources are never compiled in batches (ZD_UNITY_TESTS); UNITY_SKIP <file>...:
#   these sources (relative to the folder) are compiled alone.
#   SUPPORT <file>...: helpers of this folder's tests that other test programs use too (relative
#   to the folder): compiled once, as the object library zd::testsupport_<library>, which this
#   test program and the others link (its folder is on their include path).
#   OWN_DISPLAY: each suite's process runs on a virtual X display of its own, started for it and
#   stopped after it (scripts/own-display.sh), so that tests that move the pointer, type keys or
#   read the screen run beside each other and beside the rest. DISPLAY_LAUNCHER: the tests run
#   through the same launcher, which starts a display only for those whose ENVIRONMENT holds
#   ZD_OWN_DISPLAY=1; the others use the test command's shared DISPLAY. CASES <file> picks
#   them: a CMake file setting ZD_CASE_SUITES, ZD_CASE_TESTS and ZD_WINDOW_MANAGER_SUITES, whose
#   tests each run alone in a process on a display of their own (named Suite.Test; see
#   cmake/ZDSuiteTests.cmake), and ZD_SCREEN_SIZE_TESTS, tests that run alone on a screen of
#   another size than 1280x1024 (Suite.Test=WIDTHxHEIGHT).
function(zd_add_test lib)
  cmake_parse_arguments(ARG "VTK;NO_UNITY;OWN_DISPLAY;DISPLAY_LAUNCHER" "RESOURCE_LOCK;CASES"
                        "DEPS;UNITY_SKIP;SUPPORT" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(SORT _srcs)
  if(NOT _srcs OR NOT TARGET zd::${lib})
    message(STATUS "zd: tests of ${lib} have no sources or library yet, skipped")
    return()
  endif()
  set(exe test_${lib})
  set(_support_targets)
  if(ARG_SUPPORT)
    set(_support)
    foreach(f IN LISTS ARG_SUPPORT)
      list(APPEND _support ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
    list(REMOVE_ITEM _srcs ${_support})
    # Objects, not an archive: a helper that registers a test environment from a static
    # initialiser is linked whether or not a test names one of its functions.
    add_library(zd_testsupport_${lib} OBJECT ${_support})
    add_library(zd::testsupport_${lib} ALIAS zd_testsupport_${lib})
    target_include_directories(zd_testsupport_${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(zd_testsupport_${lib} PUBLIC zd::${lib} ${ARG_DEPS} zd::testsupport
                          GTest::gtest)
    set(_support_targets zd_testsupport_${lib})
  endif()
  # A test program that dies of a signal writes the stack of the thread that received it.
  set(_fatal_report ${PROJECT_SOURCE_DIR}/tests/support/FatalSignalReport.cpp)
  add_executable(${exe} ${_srcs} ${_fatal_report})
  set_source_files_properties(${_fatal_report} TARGET_DIRECTORY ${exe}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${exe} PRIVATE zd::${lib} ${ARG_DEPS} ${_support_targets} zd::testsupport
                        GTest::gtest_main GTest::gmock)
  # Test sources are mostly glue around the libraries' code, which keeps its own optimisation:
  # unoptimised, they compile in about a third of the time they take at -O2.
  if(ZD_TESTS_O0)
    foreach(t IN ITEMS ${exe} ${_support_targets})
      target_compile_options(${t} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
    endforeach()
  endif()
  # Test sources compiled in batches: most of a test source's compile time goes to the headers
  # it shares with its neighbours. A source whose file-local names would clash with another's
  # in one batch is listed in UNITY_SKIP and compiled alone.
  if(ZD_UNITY_TESTS AND NOT ARG_NO_UNITY)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZD_UNITY_BATCH})
    # Fixtures in a source's anonymous namespace are bases of its tests: included into a batch,
    # the source looks like a header to the compiler, which would warn about each of them.
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    foreach(f IN LISTS ARG_UNITY_SKIP)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  if(ZD_PRECOMPILE_HEADERS)
    set(_pch <gtest/gtest.h> ${ZD_PCH_STD})
    if(ARG_VTK)
      list(APPEND _pch ${ZD_PCH_VTK})
    endif()
    target_precompile_headers(${exe} PRIVATE ${_pch})
  endif()
  if(ARG_VTK)
    zd_vtk_autoinit(${exe} VTK::RenderingOpenGL2
                    VTK::RenderingVolumeOpenGL2 VTK::InteractionStyle VTK::RenderingFreeType)
  endif()
  zd_link_data(${exe})
  set(_launcher)
  if(ARG_OWN_DISPLAY OR ARG_DISPLAY_LAUNCHER)
    set(_launcher ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
  endif()
  set(_suites_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  set(_listing -D EXE=$<TARGET_FILE:${exe}> -D LIB=${lib} -D OUT=${_suites_file}
               -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D LOCK=${ARG_RESOURCE_LOCK}
               -D LAUNCHER=${_launcher} -D OWN_DISPLAY=${ARG_OWN_DISPLAY} -D CASES=${ARG_CASES}
               -P ${PROJECT_SOURCE_DIR}/cmake/ZDSuiteTests.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} ${_listing}
    BYPRODUCTS ${_suites_file}
    VERBATIM)
  # The tests are listed again when the list of those that run alone changed since (it is
  # written only when its content changes, and the program need not be linked again for it).
  set(_relist)
  if(ARG_CASES)
    list(JOIN _listing "]==] [==[" _listing_text)
    string(CONCAT _relist
      "  if([==[${ARG_CASES}]==] IS_NEWER_THAN [==[${_suites_file}]==])\n"
      "    execute_process(COMMAND [==[${CMAKE_COMMAND}]==] [==[${_listing_text}]==])\n"
      "  endif()\n")
  endif()
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  string(CONCAT _include_text
    "if(EXISTS [==[${_suites_file}]==])\n${_relist}"
    "  include([==[${_suites_file}]==])\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${_include} CONTENT "${_include_text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# zd_add_benchmark(<name> SOURCES ... [DEPS ...]): a Google Benchmark program bench_<name>,
# built by default; the tests run it only briefly (zd_add_bench_run).
function(zd_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  zd_link_data(bench_${name})
  zd_bench_compile_options(bench_${name})
endfunction()

# zd_add_bench_run(<target> [NAME <test>] [GOOGLE <filter>] [EXPECT <regex>] [SKIP <regex>]
#                  [FIXTURES <f>...] [ARGS <argument>...]): one quick run of a benchmark program in the tests, on
# its smallest case, so that a benchmark that no longer runs is seen. The test (label "bench":
# `ctest -LE bench` leaves them out) fails when the program does not end with status 0, reports
# a benchmark error, or its output lacks `EXPECT` (the figures it prints). GOOGLE runs the
# Google Benchmark cases matching <filter> once or a few times; their result lines are then
# what is expected unless EXPECT says otherwise. A run whose output matches SKIP (the program's
# message that the data it measures on is absent) is reported as skipped. Programs that need a display get the one
# scripts/test.sh provides.
function(zd_add_bench_run target)
  if(NOT ZD_BUILD_TESTS OR NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME;GOOGLE;EXPECT;SKIP" "ARGS;FIXTURES" ${ARGN})
  set(_name ${ARG_NAME})
  if(NOT _name)
    string(REGEX REPLACE "^bench_" "" _name ${target})
  endif()
  set(_args ${ARG_ARGS})
  set(_expect "${ARG_EXPECT}")
  if(DEFINED ARG_GOOGLE)
    list(APPEND _args "--benchmark_filter=${ARG_GOOGLE}" --benchmark_min_time=0.01
         --benchmark_repetitions=1 --benchmark_color=false)
    if(NOT _expect)
      # A result line: the case's name, then its wall and CPU time with their units.
      set(_expect "[0-9.]+ (ns|us|ms|s) +[0-9.]+ (ns|us|ms|s)")
    endif()
  endif()
  if(NOT _expect)
    message(FATAL_ERROR "zd_add_bench_run(${target}): EXPECT or GOOGLE is needed")
  endif()
  add_test(NAME bench.${_name}
           COMMAND ${CMAKE_COMMAND} "-DEXPECT=${_expect}" "-DSKIP=${ARG_SKIP}" "-DRUN=${_name}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/ZDBenchRun.cmake $<TARGET_FILE:${target}> ${_args}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(bench.${_name} PROPERTIES LABELS bench
                       SKIP_REGULAR_EXPRESSION "bench run skipped: ")
  if(ARG_FIXTURES)
    set_tests_properties(bench.${_name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()

# zd_bench_compile_options(<target>): a sanitizer build only compiles the benchmarks (their figures
# come from a Release build), so there they are neither optimised nor instrumented.
function(zd_bench_compile_options target)
  if(ZD_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=all)
  endif()
endfunction()

# Headers precompiled for the test executables and the toolkit-heavy libraries (in most of their
# sources already, and costly to parse again for each).
set(ZD_PCH_STD <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <string>
    <vector>)
set(ZD_PCH_VTK <vtkImageData.h> <vtkNew.h> <vtkSmartPointer.h>)
set(ZD_PCH_WX <wx/bitmap.h> <wx/dc.h> <wx/image.h> <wx/log.h> <wx/panel.h> <wx/sizer.h>
    <wx/string.h>)

# zd_precompile_toolkit_headers(): the precompiled headers of the VTK- and wx-heavy libraries
# that exist.
function(zd_precompile_toolkit_headers)
  if(NOT ZD_PRECOMPILE_HEADERS)
    return()
  endif()
  set(_vtk zd_visu zd_vtkext)
  set(_wx zd_widgets zd_gui zd_implantgui)
  foreach(t IN LISTS _vtk _wx)
    if(NOT TARGET ${t})
      continue()
    endif()
    set(_headers ${ZD_PCH_STD})
    if(t IN_LIST _vtk)
      list(APPEND _headers ${ZD_PCH_VTK})
    else()
      list(APPEND _headers ${ZD_PCH_WX})
    endif()
    # C++ headers for the C++ sources only ($<ANGLE-R> keeps the genex from closing early).
    set(_cxx)
    foreach(h IN LISTS _headers)
      string(REGEX REPLACE ">$" "$<ANGLE-R>" h "${h}")
      list(APPEND _cxx "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${t} PRIVATE ${_cxx})
  endforeach()
endfunction()

# zd_vtk_autoinit(<target> <VTK module>...): registers the rendering implementations of the
# listed modules (OpenGL mappers and windows, interactor styles, fonts, volume mappers) for the
# target's sources, as vtk_module_autoinit does. The registration is passed as plain definitions
# rather than through vtk_module_autoinit's generated header, whose absolute path in the build
# folder made every compile line of the target differ between build folders, so that the
# compiler cache shared nothing of the toolkit-heavy libraries between clones.
function(zd_vtk_autoinit target)
  set(_core)
  set(_volume)
  foreach(m IN LISTS ARGN)
    if(m MATCHES "^VTK::(InteractionStyle|RenderingFreeType|RenderingOpenGL2)$")
      list(APPEND _core vtk${CMAKE_MATCH_1})
    elseif(m STREQUAL "VTK::RenderingVolumeOpenGL2")
      list(APPEND _volume vtkRenderingVolumeOpenGL2)
    endif()
  endforeach()
  foreach(kind core volume)
    if(kind STREQUAL "core")
      set(_implemented vtkRenderingCore)
    else()
      set(_implemented vtkRenderingVolume)
    endif()
    set(_mods ${_${kind}})
    if(NOT _mods)
      continue()
    endif()
    list(REMOVE_DUPLICATES _mods)
    list(SORT _mods)
    list(LENGTH _mods _n)
    string(REPLACE ";" "," _list "${_mods}")
    target_compile_definitions(${target} PRIVATE "${_implemented}_AUTOINIT=${_n}(${_list})")
  endforeach()
endfunction()
