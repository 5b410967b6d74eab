#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ventrix need, when missing.
# poppler-utils (pdftotext, pdftoppm, pdfinfo) only serves the report tests, which read the PDFs
# back; they skip those checks when it is absent.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite qt6-svg-dev qt6-multimedia-dev
  qt6-connectivity-dev # Qt Bluetooth: heart-rate straps (Bluetooth LE Heart Rate Service)
  libqt6sql6-psql postgresql # a shared server; its tests start a private cluster
  libzip-dev pxlib-dev libxlsxwriter-dev libbenchmark-dev fonts-liberation2 locales
  qt6-translations-l10n # Qt's own dialogs (save, print preview) in Portuguese
  python3 python3-openpyxl # the export tests read files back with independent readers
  # the Bluetooth tests: a simulated BlueZ (python-dbusmock) on a private D-Bus system bus
  dbus-daemon python3-dbusmock
  poppler-utils
  # the package test: CPack's Debian generator, its dependency scan, the two validators
  dpkg-dev file desktop-file-utils appstream lintian
)
# With --fuzz (or VENTRIX_FUZZ=1): also clang with its sanitizer and libFuzzer run-time, for the
# fuzz targets (scripts/fuzz.sh). Debian's clang names the versioned packages it belongs to.
fuzz="${VENTRIX_FUZZ:-0}"
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
if [ "$fuzz" = 1 ]; then
  packages+=(clang)
  llvm=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  if [ -n "$llvm" ]; then
    packages+=("libclang-rt-$llvm-dev" "libfuzzer-$llvm-dev")
  fi
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update
  if [ "$fuzz" = 1 ] && [ -z "${llvm:-}" ]; then
    # The package lists were empty before the update: ask again which clang is Debian's.
    llvm=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
    [ -n "$llvm" ] && missing+=("libclang-rt-$llvm-dev" "libfuzzer-$llvm-dev")
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The laboratory's own locale (decimal comma), so the program and its tests also run under the
# number conventions its users have.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'pt_BR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
