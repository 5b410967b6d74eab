#!/usr/bin/env bash
# Installs the package on a clean Debian system and runs `ventrix-cli check` against a PostgreSQL
# server: a minimal Debian (debootstrap, no development packages) in a folder, the package
# installed there by apt with its dependencies alone, a throw-away server cluster on loopback with
# password logins, and the installed program reaching it with the password from ~/.pgpass.
#
#   sudo bash scripts/check-clean-install.sh [PACKAGE.deb] [FOLDER]
#
# PACKAGE defaults to the newest build/ventrix_*.deb, FOLDER to build-clean-system/ (made once,
# then reused). Needs root (debootstrap, chroot), network for Debian's packages, and the
# PostgreSQL server packages on this machine. Exits 0 when the check passes.
set -euo pipefail
cd "$(dirname "$0")/.."
deb="${1:-$(ls -t build/ventrix_*.deb 2>/dev/null | head -n1)}"
root="$(realpath -m "${2:-build-clean-system}")"
[ -f "$deb" ] || { echo "no package: build it with (cd build && cpack -G DEB)" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 2; }
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
[ -x "$pgbin/initdb" ] || { echo "the PostgreSQL server is not installed here" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
server="$(mktemp -d /tmp/vx-clean-pg-XXXXXX)"
cleanup() {
  [ -f "$server/data/postmaster.pid" ] &&
    su postgres -s /bin/sh -c "'$pgbin/pg_ctl' -D '$server/data' -m fast stop" >/dev/null || true
  rm -rf "$server"
  umount "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT

cp "$deb" "$root/tmp/ventrix.deb"
chroot "$root" apt-get update -q >/dev/null
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/ventrix.deb >/dev/null
dev="$(chroot "$root" dpkg-query -W -f '${Package}\n' | grep -E -- '-dev$' || true)"
[ -z "$dev" ] || { echo "development packages came with the package: $dev" >&2; exit 1; }

# A cluster of its own on a free port, logins by password only.
port=$(( 20000 + RANDOM % 20000 ))
chown postgres "$server"
head -c 18 /dev/urandom | base64 >"$server/admin"
chown postgres "$server/admin"
su postgres -s /bin/sh -c "'$pgbin/initdb' -D '$server/data' -U postgres -A scram-sha-256 \
  --pwfile='$server/admin'" >/dev/null
su postgres -s /bin/sh -c "'$pgbin/pg_ctl' -D '$server/data' -w -l '$server/log' -o \
  \"-p $port -k '$server' -c listen_addresses=127.0.0.1\" start" >/dev/null
station="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
PGPASSWORD="$(cat "$server/admin")" psql -q -h 127.0.0.1 -p "$port" -U postgres \
  -c "CREATE ROLE ventrix LOGIN PASSWORD '$station'" -c "CREATE DATABASE ventrix OWNER ventrix"
printf '127.0.0.1:%s:ventrix:ventrix:%s\n' "$port" "$station" >"$root/root/.pgpass"
chmod 600 "$root/root/.pgpass"

chroot "$root" env HOME=/root ventrix-cli --database "postgresql://ventrix@127.0.0.1:$port/ventrix" check
rm -f "$root/root/.pgpass"
echo "clean install: ventrix-cli check against the server passed"
