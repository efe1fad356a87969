# Runs one benchmark program briefly for the tests (see zd_add_bench_run):
#   cmake -DEXPECT=<regex> [-DSKIP=<regex>] [-DRUN=<run name>] -P ZDBenchRun.cmake <program> [arguments...]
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
# Each program runs on a profile of its own, made afresh: settings, data, caches, the session
# folder of the single-instance lock and the home folder. A program the user has open never makes
# a run refuse to start, and a run leaves nothing in the user's folders. Nobody answers a window
# here: messages go to standard error.
# The profile is the run's, not the program's: two runs of one program (its cases) may go at
# once, and each empties its profile as it starts.
if(RUN)
  set(_profile_name "${RUN}")
else()
  list(GET _command 0 _program)
  get_filename_component(_profile_name "${_program}" NAME)
endif()
set(_profile "${CMAKE_CURRENT_BINARY_DIR}/profiles/${_profile_name}")
file(REMOVE_RECURSE "${_profile}")
foreach(_folder config data cache state runtime home)
  file(MAKE_DIRECTORY "${_profile}/${_folder}")
endforeach()
file(CHMOD "${_profile}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_CONFIG_HOME} "${_profile}/config")
set(ENV{XDG_DATA_HOME} "${_profile}/data")
set(ENV{XDG_CACHE_HOME} "${_profile}/cache")
set(ENV{XDG_STATE_HOME} "${_profile}/state")
set(ENV{XDG_RUNTIME_DIR} "${_profile}/runtime")
set(ENV{HOME} "${_profile}/home")
set(ENV{ZD_NONINTERACTIVE} 1)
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
