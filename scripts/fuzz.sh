#!/usr/bin/env bash
# Builds the libFuzzer target of the own DICOM reader with clang and runs it for a while,
# seeded with the real test files. Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZD_FUZZ_DICOM_READER=ON -DZD_BUILD_BENCH=OFF
cmake --build "$build" --target fuzz_dicom_reader
seconds="${1:-60}"
corpus="$build/tests/dataaccess/fuzz-corpus"
mkdir -p "$corpus"
testdata="$root/../shared/testdata"
seeds=()
for d in "$testdata/transfer-syntaxes" "$testdata/encapsulation/single-frame" \
         "$testdata/encapsulation/multi-frame" /usr/lib/python3/dist-packages/pydicom/data/test_files; do
  [ -d "$d" ] && seeds+=("$d")
done
"$build/tests/dataaccess/fuzz_dicom_reader" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=4096 "$corpus" "${seeds[@]}"
