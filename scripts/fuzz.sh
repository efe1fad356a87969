#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside bytes with clang (every library they
# drive instrumented with the sanitizers and the fuzzer's coverage) and runs each for a while,
# seeded with real files. Not part of the test command.
#
#   scripts/fuzz.sh [seconds per target] [target...]     (default 60 seconds, every target)
#
# Targets (tests/fuzz/CMakeLists.txt says what each reads): fuzz_dicom_reader, fuzz_dicom_file,
# fuzz_dicom_nesting, fuzz_zip_package, fuzz_dbase_table, fuzz_tiff_metadata, fuzz_jpeg_metadata,
# fuzz_image_decoders, fuzz_dicomdir, fuzz_dicom_volume,
# fuzz_implant_catalogue, fuzz_preset_xml, fuzz_context_xml, fuzz_annotation_xml. The test
# command replays the same inputs without the fuzzer (ctest -L fuzz).
# Each runs as one process; new inputs go to build/fuzz/corpus/<target>, findings to
# build/fuzz/findings/<target>; the seed folders are never written. ZD_JOBS sets the compile
# jobs. The fuzz build leaves the ITK-based tooth segmentation out (ITK 5.2 refuses clang 14).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

all_targets=(fuzz_dicom_reader fuzz_dicom_file fuzz_dicom_nesting fuzz_zip_package fuzz_dbase_table
             fuzz_tiff_metadata fuzz_jpeg_metadata fuzz_image_decoders fuzz_dicomdir fuzz_dicom_volume fuzz_implant_catalogue
             fuzz_preset_xml fuzz_context_xml fuzz_annotation_xml)
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZD_FUZZ=ON -DZD_BUILD_TESTS=OFF -DZD_BUILD_BENCH=OFF
cmake --build "$build" -j "${ZD_JOBS:-$(nproc)}" --target "${targets[@]}"

# Seeds and findings (tests/fuzz/inputs.txt): the real files the tests read, small files in each
# reader's format and the hand-made hostile inputs made here.
testdata="$root/../shared/testdata"
pydicom=/usr/lib/python3/dist-packages/pydicom/data/test_files
made="$build/inputs"
python3 "$root/tests/fuzz/make_inputs.py" "$made" "$testdata"
if [ ! -d "$testdata" ]; then
  echo "note: $testdata is absent: the targets start without its real files as seeds"
fi

# The row of inputs.txt of a target: its longest input, then its folders resolved.
input_row() {
  local target="$1" name max entry
  while read -r name max rest; do
    [ "$name" = "$target" ] || continue
    echo "$max"
    for entry in $rest; do
      case "$entry" in
        testdata|testdata/*) echo "$testdata${entry#testdata}" ;;
        pydicom|pydicom/*) echo "$pydicom${entry#pydicom}" ;;
        made|made/*) echo "$made${entry#made}" ;;
        *) echo "$root/$entry" ;;
      esac
    done
  done < <(grep '^fuzz_' "$root/tests/fuzz/inputs.txt")
  echo "$made/findings/$target"
  echo "$root/tests/fuzz/findings/$target"
}

export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  mapfile -t row < <(input_row "$target")
  max_len="${row[0]}"
  dirs=()
  for d in "${row[@]:1}"; do
    if [ -d "$d" ]; then dirs+=("$d"); else echo "note: $d is absent: its seeds are left out"; fi
  done
  echo "== $target: $seconds s, inputs up to $max_len bytes"
  # An allocation of 256 MiB or more is a finding, as in the replay tests.
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
       -rss_limit_mb=4096 -malloc_limit_mb=256 -timeout=60 -artifact_prefix="$findings/" \
       -print_final_stats=1 "$corpus" "${dirs[@]}"; then
    status=1
  fi
done
exit $status
