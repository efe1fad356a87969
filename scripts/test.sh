#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test under a virtual X display. Exits non-zero on any failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

# A fresh clone in another folder still hits the compiler cache.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

build="${ZD_BUILD_DIR:-$root/build/asan}"
jobs="${ZD_JOBS:-$(nproc)}"
# Tests spend much of their time waiting (for the display, for timers, for other threads): two
# more than the processors keeps the processors busy.
test_jobs="${ZD_TEST_JOBS:-$((jobs + 2))}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_SANITIZE=ON \
      -DZD_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software GL renders on the calling thread: its worker threads, left running at exit,
# make LeakSanitizer's exit-time tracer crash under parallel test load, and tests run in parallel
# anyway.
export LP_NUM_THREADS=0

# A virtual display of the run's own: the server picks a free display number itself
# (-displayfd), so two runs started at the same moment on one machine never share a display
# (whose pointer the window tests move) or stop each other's.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "the virtual display did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "the virtual display did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
unset XAUTHORITY

cd "$build"
ctest --output-on-failure -j "$test_jobs" --timeout 600 "$@"
