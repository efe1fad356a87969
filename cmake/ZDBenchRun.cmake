# Runs one benchmark program briefly for the tests (see zd_add_bench_run):
#   cmake -DEXPECT=<regex> [-DSKIP=<regex>] -P ZDBenchRun.cmake <program> [arguments...]
# Fails when the program does not end with status 0, when a benchmark reports an error, or when
# its output lacks what EXPECT matches: figures lost at exit count as a failure.
set(_command)
set(_seen_script FALSE)
math(EXPR _last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${_last})
  if(_seen_script)
    list(APPEND _command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL CMAKE_CURRENT_LIST_FILE OR CMAKE_ARGV${i} MATCHES "ZDBenchRun\\.cmake$")
    set(_seen_script TRUE)
  endif()
endforeach()
if(NOT _command)
  message(FATAL_ERROR "no program to run")
endif()

# Programs with a large set-up take a smaller one (their QuickRun()).
set(ENV{ZD_BENCH_QUICK} 1)
execute_process(COMMAND ${_command}
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _status)
message("${_out}")
if(_err)
  message("standard error:\n${_err}")
endif()
if(SKIP AND ("${_out}${_err}" MATCHES "${SKIP}"))
  message("bench run skipped: ${CMAKE_MATCH_0}")
  return()
endif()
if(NOT _status STREQUAL "0")
  message(FATAL_ERROR "the benchmark ended with ${_status}")
endif()
if("${_out}" MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "a benchmark reported an error")
endif()
if(NOT "${_out}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the benchmark's figures are not in its output (expected: ${EXPECT})")
endif()
