#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside bytes with clang (every library they
# drive instrumented with the sanitizers and the fuzzer's coverage) and runs each for a while,
# seeded with real files. Not part of the test command.
#
#   scripts/fuzz.sh [seconds per target] [target...]     (default 60 seconds, every target)
#
# Targets (tests/fuzz/CMakeLists.txt says what each reads): fuzz_dicom_reader, fuzz_zip_package,
# fuzz_dbase_table, fuzz_tiff_metadata, fuzz_jpeg_metadata, fuzz_dicomdir,
# fuzz_implant_catalogue, fuzz_preset_xml, fuzz_context_xml, fuzz_annotation_xml.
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

all_targets=(fuzz_dicom_reader fuzz_zip_package fuzz_dbase_table fuzz_tiff_metadata
             fuzz_jpeg_metadata fuzz_dicomdir fuzz_implant_catalogue fuzz_preset_xml
             fuzz_context_xml fuzz_annotation_xml)
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZD_FUZZ=ON -DZD_BUILD_TESTS=OFF -DZD_BUILD_BENCH=OFF
cmake --build "$build" -j "${ZD_JOBS:-$(nproc)}" --target "${targets[@]}"

# Seeds: the real files the tests read, and small files in each reader's format made here
# where the tests make theirs on the fly.
testdata="$root/../shared/testdata"
pydicom=/usr/lib/python3/dist-packages/pydicom/data/test_files
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
python3 - "$seeds" "$root" "$testdata" <<'PY'
import os, struct, sys, zipfile, glob
seeds, root, testdata = sys.argv[1:4]
def folder(name):
    path = os.path.join(seeds, name)
    os.makedirs(path, exist_ok=True)
    return path
# A patient package: its five documents, and a slice of the real data beside them.
docs = {n: '<?xml version="1.0" encoding="UTF-8"?><zedidu type="%s" version="1.0"><%s/></zedidu>'
        % (n, n.capitalize()) for n in ('patient', 'study', 'series', 'equipment', 'instance')}
with zipfile.ZipFile(os.path.join(folder('zip'), 'package.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in docs.items():
        z.writestr(name + '.xml', text)
    slices = sorted(glob.glob(os.path.join(testdata, 'transfer-syntaxes', '*')))
    if slices:
        z.write(slices[0], 'image.dcm')
# A patient card table with a FoxPro memo, as the fuzz target takes it: two bytes of the
# table's length, the table, the memo.
fields = [(b'NUMERO', b'C', 8), (b'NOM', b'C', 20), (b'INFO', b'M', 10)]
reclen = 1 + sum(f[2] for f in fields)
header = 32 + 32 * len(fields) + 1
table = struct.pack('<BBBBIHH20x', 0xF5, 124, 1, 1, 2, header, reclen)
table = table[:29] + b'\x03' + table[30:]
for name, kind, width in fields:
    table += name.ljust(11, b'\0') + kind + b'\0' * 4 + bytes([width, 0]) + b'\0' * 14
table += b'\x0d'
table += b' ' + b'D0000001' + b'Dupont'.ljust(20) + b'         8'
table += b' ' + b'D0000002' + b'Durand'.ljust(20) + b'          '
table += b'\x1a'
memo = bytearray(512)
memo[6:8] = struct.pack('>H', 64)
text = 'allergie: p\u00e9nicilline'.encode('cp1252')
memo += struct.pack('>II', 1, len(text)) + text
open(os.path.join(folder('dbase'), 'cards'), 'wb').write(struct.pack('<H', len(table)) + table + memo)
# A grey TIFF strip with a description, written field by field.
def tiff(width, height, description):
    pixels = bytes((x * 7 + y * 3) & 255 for y in range(height) for x in range(width))
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
               (270, 2, None), (273, 4, None), (277, 3, 1), (278, 4, height),
               (279, 4, len(pixels))]
    ifd = 8
    data = ifd + 2 + 12 * len(entries) + 4
    desc = description + b'\0'
    out = b'II*\0' + struct.pack('<I', ifd) + struct.pack('<H', len(entries))
    for tag, kind, value in entries:
        if tag == 270:
            out += struct.pack('<HHII', tag, kind, len(desc), data)
        elif tag == 273:
            out += struct.pack('<HHII', tag, kind, 1, data + len(desc))
        else:
            out += struct.pack('<HHII', tag, kind, 1, value)
    return out + struct.pack('<I', 0) + desc + pixels
open(os.path.join(folder('tiff'), 'grey.tif'), 'wb').write(tiff(16, 8, b'48      '))
# An implant catalogue, plain and zipped.
catalogue = ('<?xml version="1.0" encoding="UTF-8" ?>\n<implantfile issystem="1"><manufacturer '
             'name="Acme" version="2"><brand name="Fix" r="1" g="2" b="3"><implant id="9" '
             'name="A1" lenght="10" lowerdiameter="3.5" upperdiameter="4"/></brand></manufacturer>'
             '</implantfile>')
open(os.path.join(folder('implants'), 'Acme.xml'), 'w').write(catalogue)
with zipfile.ZipFile(os.path.join(folder('implants'), 'Acme.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('Acme.xml', catalogue)
# A visual context and an annotation file.
open(os.path.join(folder('context'), 'context.xml'), 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?><VolumeContext version="1.1"><Lut2D active="1" '
    'windowlevel="400" windowwidth="40"/><CropBox enabled="1" xmin="0" xmax="10" ymin="0" ymax="10" '
    'zmin="0" zmax="10"/><GraphicObjects/></VolumeContext>')
open(os.path.join(folder('annotations'), 'layers.xml'), 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?><zedidu type="StandardAnnotations" version="1.0">'
    '<Layers><Layer name="L1" visible="1"><Text x="10" y="20" text="R"/><Line x1="0" y1="0" '
    'x2="5" y2="5"/></Layer></Layers></zedidu>')
PY

seed_dirs() {
  case "$1" in
    fuzz_dicom_reader) echo "$testdata/transfer-syntaxes $testdata/encapsulation/single-frame $testdata/encapsulation/multi-frame $pydicom" ;;
    fuzz_zip_package) echo "$seeds/zip" ;;
    fuzz_dbase_table) echo "$seeds/dbase" ;;
    fuzz_tiff_metadata) echo "$seeds/tiff" ;;
    fuzz_jpeg_metadata) echo "$testdata/encapsulation/single-frame /usr/share/doc/nodejs" ;;
    fuzz_dicomdir) echo "$pydicom/dicomdirtests" ;;
    fuzz_implant_catalogue) echo "$seeds/implants" ;;
    fuzz_preset_xml) echo "$root/data/RenderingParameters/Palettes $root/data/RenderingParameters/Manufacturers $root/data/RenderingParameters" ;;
    fuzz_context_xml) echo "$seeds/context" ;;
    fuzz_annotation_xml) echo "$seeds/annotations" ;;
  esac
}

export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  dirs=()
  for d in $(seed_dirs "$target"); do [ -d "$d" ] && dirs+=("$d"); done
  echo "== $target: $seconds s"
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
       -timeout=60 -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${dirs[@]}"; then
    status=1
  fi
done
exit $status
