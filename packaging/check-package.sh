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

for f in usr/bin/ventrix usr/bin/ventrix-cli usr/bin/ventrix-sim usr/libexec/ventrix/ventrix-paradox \
         usr/share/applications/ventrix.desktop \
         usr/share/icons/hicolor/scalable/apps/ventrix.svg \
         usr/share/icons/hicolor/256x256/apps/ventrix.png \
         usr/share/metainfo/br.com.tavrel.ventrix.metainfo.xml \
         usr/share/man/man1/ventrix.1.gz usr/share/man/man1/ventrix-cli.1.gz \
         usr/share/man/man1/ventrix-sim.1.gz \
         usr/share/doc/ventrix/README.md usr/share/doc/ventrix/copyright \
         usr/share/doc/ventrix/changelog.gz; do
  [ -e "$root/$f" ] || { echo "not in the package: /$f"; exit 1; }
done
# The table reader is no user command; the licence is the copyright file.
for f in usr/bin/ventrix-paradox usr/share/doc/ventrix/LICENSE; do
  [ ! -e "$root/$f" ] || { echo "in the package, but should not be: /$f"; exit 1; }
done
for exe in usr/bin/ventrix usr/bin/ventrix-cli usr/bin/ventrix-sim usr/libexec/ventrix/ventrix-paradox; do
  file -b "$root/$exe" | grep -q ', stripped' || { echo "/$exe is not stripped"; exit 1; }
done
# The changelog's latest entry is this version.
latest=$(zcat "$root/usr/share/doc/ventrix/changelog.gz" | head -1)
[[ $latest == "ventrix ($version) "* ]] ||
  { echo "changelog.gz starts with '$latest', not an entry of version $version"; exit 1; }
# Each manual page holds its program's --help as printed.
for exe in ventrix ventrix-cli ventrix-sim; do
  page=$(zcat "$root/usr/share/man/man1/$exe.1.gz" | sed 's/\\-/-/g; s/\\e/\\/g; s/^\\&//')
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" <<<"$page" ||
      { echo "$exe.1 lacks the --help line '$line'"; exit 1; }
  done < <(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$exe" --help | sed "s|$root/usr/bin/$exe|$exe|g")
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
# What a Debian maintainer checks, at its most pedantic: no error and no warning.
if command -v lintian >/dev/null; then
  lintian -i --display-level ">=pedantic" "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -E '^[EW]: ' "$work/lintian.log"; then
    echo "lintian reports errors or warnings (whole report: lintian -i --display-level '>=pedantic')"
    exit 1
  fi
  grep -E '^[IPX]: ' "$work/lintian.log" || true
else
  echo "lintian not installed: the package was not checked with it"
fi
echo "package ok: $(basename "$deb")"
