#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test under a virtual X display. Exits non-zero on any failure.
# With --optimised first, builds and runs every test in an optimised build without sanitizers
# instead (build/optimised): what the stack, the allocator or the timing hands out differs
# there, and a test that passes in both builds relies on neither.
set -euo pipefail

optimised=0
if [ "${1:-}" = "--optimised" ]; then
  optimised=1
  shift
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

# A fresh clone in another folder still hits the compiler cache.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

if [ "$optimised" = 1 ]; then
  build="${ZD_BUILD_DIR:-$root/build/optimised}"
else
  build="${ZD_BUILD_DIR:-$root/build/asan}"
fi
jobs="${ZD_JOBS:-$(nproc)}"
# Tests spend much of their time waiting (for the display, for timers, for other threads): two
# more than the processors keeps the processors busy, as long as the free memory holds them: a
# window test of the checking build with its display and the program it may start is given
# 2.5 GB (the heaviest seen take about 1 GB), one of the optimised build 1 GB.
if [ "$optimised" = 1 ]; then mb_per_test=1000; else mb_per_test=2500; fi
available_mb=$(( $(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 1024 ))
memory_jobs=$(( available_mb / mb_per_test ))
[ "$memory_jobs" -ge 2 ] || memory_jobs=2
test_jobs=$((jobs + 2))
[ "$test_jobs" -le "$memory_jobs" ] || test_jobs=$memory_jobs
test_jobs="${ZD_TEST_JOBS:-$test_jobs}"

if [ "$optimised" = 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_SANITIZE=OFF \
        -DZD_TESTS_O0=OFF -DZD_BUILD_BENCH=OFF
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_SANITIZE=ON \
        -DZD_BUILD_BENCH=ON
fi
cmake --build "$build" -j "$jobs"

# strspn and strcspn are left unchecked: the toolkit's style-sheet parser calls them on the rest of
# its theme text, over and over, and with strict string checks each call measures all of that
# text again, which cost every program that starts the toolkit about 1.8 processor-seconds. The
# project's own code calls neither.
# The sanitizer runtime of this compiler (GCC 12, as up to GCC 13) guesses the extent of a
# thread's dynamic TLS block (a library loaded at run time: the GL driver, the toolkit's modules)
# from the two words before it when the block starts 16 bytes past a page boundary, a layout of
# glibc before 2.25. Since then the block is an ordinary heap block, whose allocator header stands
# there: now and then (a block in some hundred lands there) the leak checker's tracer scans the
# range it read from that header at exit and dies on it ("Tracer caught signal 11" after the
# test passed, while processing the thread that owns the block, the GUI thread of a window
# test). The runtime is told not to record those blocks: they stay heap blocks, reached through
# the thread's vector of them, and the leak check keeps scanning them as such.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strspn=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software GL renders on the calling thread: its worker threads, left running at exit,
# make LeakSanitizer's exit-time tracer crash under parallel test load, and tests run in parallel
# anyway.
export LP_NUM_THREADS=0

# A virtual display of the run's own for the tests that open no window a user would click on
# (and for the benchmarks): the server picks a free display number itself (-displayfd), so two
# runs started at the same moment on one machine never share a display or stop each other's.
# The window tests (those that move the pointer, type keys, read the screen or want a window
# manager) each start a display of their own instead, through scripts/own-display.sh, which CTest
# puts in front of them: they run beside each other and beside the rest.
xvfb_pids=()
display_files=()
run_folder="$(mktemp -d)"
trap 'kill "${xvfb_pids[@]}" 2>/dev/null; rm -f "${display_files[@]}"; rm -rf "$run_folder"' EXIT
# The server lets 256 clients in at once by default and refuses the next one, which a render
# window answers by aborting its program ("bad X server connection"). The shared display carries
# every test that opens no window a user clicks on, and each render window of a test has a
# connection of its own beside its program's: the limit is raised to 2048, each client taking one
# of the server's descriptors (the server's soft limit raised for it, where the hard limit lets
# it; else 512 clients, which the usual 1024 descriptors hold).
start_display() {
  local file
  file="$(mktemp)"
  display_files+=("$file")
  (
    clients=512
    soft="$(ulimit -Sn)"
    hard="$(ulimit -Hn)"
    if [ "$soft" = unlimited ] || [ "$soft" -ge 4096 ]; then
      clients=2048
    elif { [ "$hard" = unlimited ] || [ "$hard" -ge 4096 ]; } && ulimit -Sn 4096; then
      clients=2048
    fi
    exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -maxclients "$clients"
  ) 3>"$file" 2>/dev/null &
  local pid=$!
  xvfb_pids+=("$pid")
  for _ in $(seq 300); do
    [ -s "$file" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$file" ] || { echo "the virtual display did not start" >&2; exit 1; }
  started_display=":$(head -n 1 "$file")"
  # The number comes once the server listens; a client it lets in says that it answers too.
  local answered=0
  for _ in $(seq 300); do
    if xprop -display "$started_display" -root >/dev/null 2>&1; then answered=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$answered" = 1 ] || { echo "the virtual display $started_display lets no client in" >&2; exit 1; }
}
start_display
export DISPLAY="$started_display"
unset XAUTHORITY ZD_INPUT_DISPLAY ZD_WM_DISPLAY
# Every display is there (or, for a window test, started for it): a window test that cannot reach
# its display fails instead of skipping.
export ZD_REQUIRE_DISPLAY=1
# Nobody answers a window here: message boxes of the program and its toolkit's error log go to
# standard error.
export ZD_NONINTERACTIVE=1
# The run's own session folder: a program started by a test never meets the single-instance
# lock of the user's own program. (A window test gets a session folder of its own besides.)
mkdir -m 700 "$run_folder/runtime"
export XDG_RUNTIME_DIR="$run_folder/runtime"
# One store of compiled shaders for the whole run: the software GL compiles the views' shaders
# once, not again in every test program (each has a cache folder of its own).
mkdir -p "$run_folder/shader-cache"
export MESA_SHADER_CACHE_DIR="$run_folder/shader-cache"

cd "$build"
rm -f Testing/Temporary/FailedThenPassed.log
# CTest starts the tests it knows to be long first, from what each took in this build's last
# runs. A fresh build knows none and would start them in the order they are declared, the long
# window tests last, where on two cores the last of them ran for minutes alone: it starts from
# the times of a whole run kept with the tests instead, and from its own once it has run.
if [ ! -s Testing/Temporary/CTestCostData.txt ] && [ -f "$root/tests/ctest-costs.txt" ]; then
  mkdir -p Testing/Temporary
  { grep -v '^#' "$root/tests/ctest-costs.txt"; echo "---"; } > Testing/Temporary/CTestCostData.txt
fi
if ! ctest --output-on-failure -j "$test_jobs" --timeout 600 "$@"; then
  # A virtual display under heavy load now and then refuses a new connection, which the
  # toolkit's render window answers by aborting the test program. The failed tests run once
  # more, one at a time; a test that fails again fails the run. A test that passes the second
  # time is no less a failure to explain (a test that passes by luck, or a fault that shows
  # under load): the log keeps both runs and ends with their names.
  failed_first="$run_folder/failed-first.log"
  cp Testing/Temporary/LastTestsFailed.log "$failed_first" 2>/dev/null || : >"$failed_first"
  echo "Running the failed tests once more, one at a time:"
  rerun_status=0
  ctest --rerun-failed --output-on-failure -j 1 --timeout 600 || rerun_status=$?
  failed_again="$run_folder/failed-again.log"
  if [ "$rerun_status" = 0 ]; then : >"$failed_again"
  else cp Testing/Temporary/LastTestsFailed.log "$failed_again" 2>/dev/null || : >"$failed_again"; fi
  passed_alone="$(cut -d: -f2- "$failed_first" | grep -vxF -f <(cut -d: -f2- "$failed_again") || true)"
  if [ -n "$passed_alone" ]; then
    {
      echo
      echo "FAILED, THEN PASSED WHEN RUN AGAIN ALONE (each is a failure to explain; both runs are above):"
      echo "$passed_alone" | sed 's/^/  /'
    } | tee Testing/Temporary/FailedThenPassed.log
  fi
  exit "$rerun_status"
fi
