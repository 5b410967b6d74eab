#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ventrix need, when missing.
# poppler-utils (pdftotext, pdftoppm, pdfinfo) only serves the report tests, which read the PDFs
# back; they skip those checks when it is absent.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite qt6-svg-dev qt6-multimedia-dev
  libqt6sql6-psql postgresql # a shared server; its tests start a private cluster
  libzip-dev pxlib-dev libxlsxwriter-dev libbenchmark-dev fonts-liberation2 locales
  qt6-translations-l10n # Qt's own dialogs (save, print preview) in Portuguese
  python3 python3-openpyxl # the export tests read files back with independent readers
  poppler-utils
  # the package test: CPack's Debian generator, its dependency scan, the two validators
  dpkg-dev file desktop-file-utils appstream lintian
)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The laboratory's own locale (decimal comma), so the program and its tests also run under the
# number conventions its users have.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'pt_BR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
