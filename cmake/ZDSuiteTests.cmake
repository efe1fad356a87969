# Run after a test executable is linked (cmake -P): lists its GoogleTest suites and writes a
# CTest file with one test per suite, so that the tests of a suite share one process start-up.
# Inputs: EXE, LIB, OUT, WORKDIR, LOCK (may be empty).
# Optional: LAUNCHER, a script run (with bash) in front of every command (scripts/own-display.sh);
# OWN_DISPLAY=1, every test started on a display of its own through it; CASES, a CMake file
# setting ZD_CASE_SUITES, ZD_CASE_TESTS and ZD_WINDOW_MANAGER_SUITES: the tests of those suites
# and the tests named run one a process, as CTest tests named Suite.Test, each on a display of
# its own (with a window manager for the last list), and the other tests of their suites still
# share one process. It may also set ZD_SCREEN_SIZE_TESTS, entries Suite.Test=WIDTHxHEIGHT: each
# of those tests runs alone on a display of its own of that screen size.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc
                TIMEOUT 300)
if(NOT _rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${_rc}):\n${_listing}\n${_errors}")
endif()

set(ZD_CASE_SUITES)
set(ZD_CASE_TESTS)
set(ZD_WINDOW_MANAGER_SUITES)
set(ZD_SCREEN_SIZE_TESTS)
if(CASES)
  include("${CASES}")
endif()
set(_sized_tests)
foreach(_entry IN LISTS ZD_SCREEN_SIZE_TESTS)
  if(NOT _entry MATCHES "^([^=]+)=([1-9][0-9]*x[1-9][0-9]*)$")
    message(FATAL_ERROR "ZD_SCREEN_SIZE_TESTS: '${_entry}' is not Suite.Test=WIDTHxHEIGHT")
  endif()
  list(APPEND _sized_tests "${CMAKE_MATCH_1}")
  set("_screen_size_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()

set(_command "[==[${EXE}]==]")
if(LAUNCHER)
  set(_command "[==[bash]==] [==[${LAUNCHER}]==] ${_command}")
endif()

set(_props LABELS "${LIB}" WORKING_DIRECTORY "${WORKDIR}")
if(LOCK)
  list(APPEND _props RESOURCE_LOCK "${LOCK}")
endif()
set(_suite_environment)
if(OWN_DISPLAY)
  set(_suite_environment ZD_OWN_DISPLAY=1)
endif()

# _add(<name> <filter> <environment>): one CTest test.
set(_script "")
macro(_add name filter environment)
  string(APPEND _script "add_test([==[${name}]==] ${_command} [==[--gtest_filter=${filter}]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES")
  foreach(_p IN LISTS _props)
    string(APPEND _script " [==[${_p}]==]")
  endforeach()
  if(NOT "${environment}" STREQUAL "")
    string(APPEND _script " ENVIRONMENT [==[${environment}]==]")
  endif()
  string(APPEND _script ")\n")
endmacro()

# The listing: suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam
# = ..."), their tests follow indented ("  Test" or "  Test/0  # GetParam() = ...").
set(_suite "")
set(_shared_filter "")
set(_alone "")
macro(_end_suite)
  if(NOT _suite STREQUAL "" AND NOT _suite MATCHES "^DISABLED_" AND _shared_filter)
    set(_filter "${_suite}.*")
    if(_alone)
      list(JOIN _alone ":" _minus)
      string(APPEND _filter "-${_minus}")
    endif()
    _add("${LIB}.${_suite}" "${_filter}" "${_suite_environment}")
  endif()
  set(_shared_filter "")
  set(_alone "")
endmacro()
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ #]*)\\.")
    set(_next "${CMAKE_MATCH_1}")
    _end_suite()
    set(_suite "${_next}")
  elseif(_line MATCHES "^  ([^ #]+)" AND NOT _suite STREQUAL "")
    set(_name "${CMAKE_MATCH_1}")
    set(_test "${_suite}.${_name}")
    if(_suite MATCHES "^DISABLED_" OR _name MATCHES "^DISABLED_")
      continue()
    endif()
    set(_own FALSE)
    if(_suite IN_LIST ZD_CASE_SUITES OR _test IN_LIST ZD_CASE_TESTS
       OR _suite IN_LIST ZD_WINDOW_MANAGER_SUITES OR _test IN_LIST _sized_tests)
      set(_own TRUE)
    endif()
    if(_own)
      set(_environment ZD_OWN_DISPLAY=1)
      if(_suite IN_LIST ZD_WINDOW_MANAGER_SUITES)
        list(APPEND _environment ZD_WANT_WINDOW_MANAGER=1)
      endif()
      if(_test IN_LIST _sized_tests)
        list(APPEND _environment "ZD_SCREEN_SIZE=${_screen_size_${_test}}")
      endif()
      _add("${_test}" "${_test}" "${_environment}")
      list(APPEND _alone "${_test}")
    else()
      set(_shared_filter TRUE)
    endif()
  endif()
endforeach()
_end_suite()
file(WRITE "${OUT}" "${_script}")
