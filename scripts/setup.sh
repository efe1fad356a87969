#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Only missing packages are installed, so a second run takes seconds.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config lld
  # GUI, visualisation and image processing
  libwxgtk3.2-dev libvtk9-dev libinsighttoolkit5-dev
  # data layer
  libsqlcipher-dev libtinyxml-dev zlib1g-dev libminizip-dev libboost-dev
  libcurl4-openssl-dev libdcmtk-dev
  # image codecs
  libjpeg62-turbo-dev libgdcm-dev libpng-dev libtiff-dev libopenjp2-7-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the optimised buffer-operation variant's kit (core and image processing only)
  libopencv-core-dev libopencv-imgproc-dev
  xvfb xauth libgl1-mesa-dri mesa-utils
  # a small window manager, under which the start and stacking tests run as on a desktop, and
  # the property reader that tells when it manages its display
  openbox x11-utils
  # reference readers and real test files
  python3-pydicom dcmtk libgdcm-tools dicom3tools python3-dbfread python3-dbf python3-pil
  python3-pyftpdlib gettext locales-all
  # printing: a local print queue that writes PDF files, and the readers that check them
  cups printer-driver-cups-pdf poppler-utils ghostscript
  # the patient disc: the disc image tool
  xorriso
  # a real head CT with teeth: the demo volume and the tests on real scans
  invesalius-examples
)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

# One query for every package (one each cost seconds at every start): the installed ones, named
# as asked (without an architecture); a package dpkg does not know is missing.
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
