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
# more than the processors keeps the processors busy.
test_jobs="${ZD_TEST_JOBS:-$((jobs + 2))}"

if [ "$optimised" = 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_SANITIZE=OFF \
        -DZD_TESTS_O0=OFF -DZD_BUILD_BENCH=OFF
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_SANITIZE=ON \
        -DZD_BUILD_BENCH=ON
fi
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software GL renders on the calling thread: its worker threads, left running at exit,
# make LeakSanitizer's exit-time tracer crash under parallel test load, and tests run in parallel
# anyway.
export LP_NUM_THREADS=0

# Virtual displays of the run's own: the server picks a free display number itself
# (-displayfd), so two runs started at the same moment on one machine never share a display
# (whose pointer the window tests move) or stop each other's. The tests that drive the pointer
# and the keyboard get a second display to themselves (ZD_INPUT_DISPLAY), where no other test's
# window can appear under a click.
xvfb_pids=()
display_files=()
run_folder="$(mktemp -d)"
trap 'kill "${xvfb_pids[@]}" 2>/dev/null; rm -f "${display_files[@]}"; rm -rf "$run_folder"' EXIT
start_display() {
  local file
  file="$(mktemp)"
  display_files+=("$file")
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file" 2>/dev/null &
  local pid=$!
  xvfb_pids+=("$pid")
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$file" ] || { echo "the virtual display did not start" >&2; exit 1; }
  started_display=":$(head -n 1 "$file")"
}
start_display
export DISPLAY="$started_display"
start_display
export ZD_INPUT_DISPLAY="$started_display"
unset XAUTHORITY
# A third display with a window manager (openbox), as a desktop has one: the tests of the
# program's start and of its windows' stacking run there (ZD_WM_DISPLAY), where a dialog can be
# mapped under its main window, decorations move the client areas and focus follows the rules a
# user meets.
start_display
export ZD_WM_DISPLAY="$started_display"
mkdir -p "$run_folder/openbox"
DISPLAY="$ZD_WM_DISPLAY" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
  >"$run_folder/openbox/log" 2>&1 &
xvfb_pids+=("$!")
for _ in $(seq 100); do
  DISPLAY="$ZD_WM_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
DISPLAY="$ZD_WM_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
  { echo "the window manager did not start on $ZD_WM_DISPLAY" >&2; cat "$run_folder/openbox/log" >&2; exit 1; }
# Every display is there: a window test that cannot reach its display fails instead of skipping.
export ZD_REQUIRE_DISPLAY=1
# Nobody answers a window here: message boxes of the program and its toolkit's error log go to
# standard error.
export ZD_NONINTERACTIVE=1
# The run's own session folder: a program started by a test never meets the single-instance
# lock of the user's own program.
mkdir -m 700 "$run_folder/runtime"
export XDG_RUNTIME_DIR="$run_folder/runtime"

cd "$build"
if ! ctest --output-on-failure -j "$test_jobs" --timeout 600 "$@"; then
  # A virtual display under heavy load now and then refuses a new connection, which the
  # toolkit's render window answers by aborting the test program. The failed tests run once
  # more, one at a time; a test that fails again fails the run, and the log keeps both runs.
  echo "Running the failed tests once more, one at a time:"
  ctest --rerun-failed --output-on-failure -j 1 --timeout 600
fi
