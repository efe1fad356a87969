#!/usr/bin/env bash
# own-display.sh COMMAND [ARGUMENT...]: runs a test program on a virtual X display of its own.
#
# The test command runs the window tests through this launcher (CTest puts it in front of their
# command), so that a test that moves the pointer, types keys, reads the screen or stacks windows
# has a display nobody else uses and runs beside the other tests. With ZD_OWN_DISPLAY=1 it starts
# an Xvfb (which picks a free display number itself: -displayfd), waits until the server takes
# connections, adds the openbox window manager when ZD_WANT_WINDOW_MANAGER=1 (ZD_WM_DISPLAY then
# names the same display), gives the test a profile of its own (session folder, settings, data,
# caches and home, the demo head CT of the user's cache linked into it), runs the command and
# takes everything down again, whatever the command's end. The command's exit status is the
# launcher's. Without ZD_OWN_DISPLAY=1 it runs the command as it is (CTest also lists the tests
# through it).
#
# The screen is 1280x1024 unless ZD_SCREEN_SIZE gives another (WIDTHxHEIGHT, such as 1024x768):
# a test of how windows fit a smaller or larger screen.
#
# A display or window manager that does not start fails the test when ZD_REQUIRE_DISPLAY=1 (the
# test command); otherwise the command runs without a display, and its window tests skip.
#
# By hand: ZD_OWN_DISPLAY=1 scripts/own-display.sh build/asan/tests/gui/test_gui --gtest_filter=...
set -uo pipefail

if [ "${ZD_OWN_DISPLAY:-}" != 1 ] || [ "$#" = 0 ]; then
  exec "$@"
fi

folder="$(mktemp -d "${TMPDIR:-/tmp}/zd-display.XXXXXX")" || exit 1
server=""
manager=""
command_pid=""
finish() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$manager" ] && wait "$manager" 2>/dev/null
  [ -n "$server" ] && wait "$server" 2>/dev/null
  rm -rf "$folder"
}
trap finish EXIT
# A signal (CTest ending a test that runs over its time) takes the command and the display down.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Seconds to wait for the server and the window manager: a machine busy with a whole test run
# starts them in one or two seconds, now and then in many more.
wait_seconds=60

# Runs the command and ends with its status. It runs in the background so that a signal reaches
# the traps at once (a foreground command would be waited for first).
run() {
  "$@" &
  command_pid=$!
  wait "$command_pid"
  local status=$?
  command_pid=""
  exit "$status"
}

no_display() {
  echo "own-display.sh: $1" >&2
  [ -s "$folder/xvfb.log" ] && sed 's/^/  Xvfb: /' "$folder/xvfb.log" >&2
  [ -s "$folder/openbox.log" ] && sed 's/^/  openbox: /' "$folder/openbox.log" >&2
  if [ "${ZD_REQUIRE_DISPLAY:-}" = 1 ]; then
    echo "own-display.sh: the test needs a display (ZD_REQUIRE_DISPLAY=1): failed" >&2
    exit 1
  fi
  unset DISPLAY ZD_WM_DISPLAY
  run "$@"
}

# The test's own profile: a program it starts never meets the single-instance lock, settings,
# implant library, exports or caches of another test running at the same time.
for sub in runtime config data cache home; do mkdir -p "$folder/$sub"; done
chmod 700 "$folder/runtime"
real_home="${HOME:-}"
if [ -n "$real_home" ] && [ -d "$real_home/.cache/morvantis/demo" ]; then
  mkdir -p "$folder/home/.cache/morvantis"
  ln -s "$real_home/.cache/morvantis/demo" "$folder/home/.cache/morvantis/demo"
fi
export XDG_RUNTIME_DIR="$folder/runtime" XDG_CONFIG_HOME="$folder/config"
export XDG_DATA_HOME="$folder/data" XDG_CACHE_HOME="$folder/cache" HOME="$folder/home"

if ! command -v Xvfb >/dev/null; then
  no_display "Xvfb is not installed" "$@"
fi
screen_size="${ZD_SCREEN_SIZE:-1280x1024}"
if ! [[ "$screen_size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]]; then
  echo "own-display.sh: ZD_SCREEN_SIZE must be WIDTHxHEIGHT (such as 1024x768), not '$screen_size'" >&2
  exit 2
fi
Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
# The server writes its display number once it takes connections.
for _ in $(seq $((wait_seconds * 20))); do
  [ -s "$folder/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$folder/display" ]; then
  no_display "the virtual display did not start" "$@"
fi
export DISPLAY=":$(head -n 1 "$folder/display")"
unset XAUTHORITY ZD_WM_DISPLAY ZD_INPUT_DISPLAY

if [ "${ZD_WANT_WINDOW_MANAGER:-}" = 1 ]; then
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$folder/openbox.log" 2>&1 &
  manager=$!
  # The window manager names its check window on the root window once it manages the screen.
  up=0
  for _ in $(seq $((wait_seconds * 10))); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      up=1
      break
    fi
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
  done
  [ "$up" = 1 ] || no_display "the window manager did not start on $DISPLAY" "$@"
  export ZD_WM_DISPLAY="$DISPLAY"
fi

run "$@"
