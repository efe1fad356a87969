# Run after a test executable is linked (cmake -P): lists its GoogleTest suites and writes a
# CTest file with one test per suite, so that the tests of a suite share one process start-up.
# Inputs: EXE, LIB, OUT, WORKDIR, LOCK (may be empty).
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc
                TIMEOUT 300)
if(NOT _rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${_rc}):\n${_listing}\n${_errors}")
endif()

set(_props LABELS "${LIB}" WORKING_DIRECTORY "${WORKDIR}")
if(LOCK)
  list(APPEND _props RESOURCE_LOCK "${LOCK}")
endif()
set(_script "")
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
  # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
  # test lines are indented.
  if(_line MATCHES "^([^ #][^ #]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    if(_suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND _script
      "add_test([==[${LIB}.${_suite}]==] [==[${EXE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
      "set_tests_properties([==[${LIB}.${_suite}]==] PROPERTIES")
    foreach(_p IN LISTS _props)
      string(APPEND _script " [==[${_p}]==]")
    endforeach()
    string(APPEND _script ")\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${_script}")
