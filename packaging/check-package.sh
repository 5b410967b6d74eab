#!/usr/bin/env bash
# Builds the Debian package in the build folder BUILD, unpacks it into a temporary root and
# checks what a user's machine would get: every file in place, the desktop entry and the
# AppStream description valid, and the installed executables answering --version with VERSION.
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/ventrix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single ventrix_*.deb"; ls "$work/out"; exit 1; }
deb=${debs[0]}
root="$work/root"
dpkg-deb -x "$deb" "$root"

for f in usr/bin/ventrix usr/bin/ventrix-cli usr/bin/ventrix-sim usr/bin/ventrix-paradox \
         usr/share/applications/ventrix.desktop \
         usr/share/icons/hicolor/scalable/apps/ventrix.svg \
         usr/share/icons/hicolor/256x256/apps/ventrix.png \
         usr/share/metainfo/br.com.tavrel.ventrix.metainfo.xml \
         usr/share/doc/ventrix/README.md usr/share/doc/ventrix/LICENSE; do
  [ -e "$root/$f" ] || { echo "not in the package: /$f"; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 libqt6multimedia6 \
         fonts-liberation2 libzip; do
  [[ $depends == *"$d"* ]] || { echo "Depends lacks $d: $depends"; exit 1; }
done
twice=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' | sort | uniq -d)
[ -z "$twice" ] || { echo "Depends names $(echo $twice) more than once: $depends"; exit 1; }

desktop-file-validate "$root/usr/share/applications/ventrix.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/br.com.tavrel.ventrix.metainfo.xml"

for exe in ventrix ventrix-cli ventrix-sim; do
  got=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$exe" --version)
  [ "$got" = "$exe $version" ] || { echo "$exe --version printed '$got', not '$exe $version'"; exit 1; }
done
echo "package ok: $(basename "$deb")"
