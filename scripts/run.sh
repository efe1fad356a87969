#!/usr/bin/env bash
# Sets everything up from a clean clone (packages, a Release build) and starts the program:
#   scripts/run.sh [DICOM file, DICOM folder, DICOMDIR or volume file]
# Without an argument it opens the demo head CT, turned once into a DICOM CT series under the
# user's cache folder ($XDG_CACHE_HOME, default ~/.cache), and installs once a small generic
# implant catalogue into the program's implant library folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

build="${ZD_BUILD_DIR:-$root/build/release}"
# Configured once: afterwards the build tool runs CMake again by itself when a build file (or the
# list of sources) changed, and otherwise finds in a moment that nothing is to be done.
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_BUILD_TESTS=OFF \
        -DZD_BUILD_BENCH=OFF > /dev/null
fi
cmake --build "$build" --target morvantis morvantis-demo-volume morvantis-demo-catalogue \
      -j "${ZD_JOBS:-$(nproc)}"

input="${1:-}"
if [ -z "$input" ]; then
  demo=/usr/share/doc/invesalius-examples/examples/Cranium.inv3
  input="${XDG_CACHE_HOME:-$HOME/.cache}/morvantis/demo/cranium-ct"
  if [ ! -d "$input" ]; then
    mkdir -p "$(dirname "$input")"
    "$build/app/morvantis-demo-volume" "$demo" "$input"
  fi
  # A small generic implant catalogue, once, so that the demo has implants to place: the program
  # imports it from its implant library folder at its next start.
  installed="$(dirname "$input")/starter-catalogue-installed"
  if [ ! -e "$installed" ]; then
    "$build/app/morvantis-demo-catalogue" > /dev/null && touch "$installed"
  fi
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display; on a machine without a screen use: xvfb-run -a $0 $*" >&2
  exit 1
fi
# The views' OpenGL canvas needs GLX: on a Wayland desktop the program runs through XWayland.
exec env GDK_BACKEND=x11 "$build/app/morvantis" "$input"
