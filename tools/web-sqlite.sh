#!/usr/bin/env bash
# tools/web-sqlite.sh DIR: makes SQLite's amalgamation (sqlite3.c, sqlite3.h) in DIR from Debian's
# source package of the sqlite3 the desktop links, with Debian's patches applied. The deb-src entry
# lives in a private list inside DIR, so the machine's apt sources are left alone.
set -euo pipefail
out="$1"
[ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && exit 0
mkdir -p "$out/apt/lists/partial" "$out/src"
out="$(cd "$out" && pwd)"
cat >"$out/apt/sources.list" <<'LIST'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
opts=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$out/apt/lists" -o APT::Sandbox::User=root)
echo "web-sqlite: fetching Debian's sqlite3 source package"
apt-get "${opts[@]}" update -qq
version="$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null || true)"
cd "$out/src"
# The same version as the desktop's library when the archive still has it, else the newest.
apt-get "${opts[@]}" source --download-only -qq "sqlite3${version:+=$version}" || apt-get "${opts[@]}" source --download-only -qq sqlite3
rm -rf tree build
dpkg-source -x --no-check ./*.dsc tree >/dev/null
mkdir build && cd build
../tree/configure --disable-tcl >/dev/null
make sqlite3.c >/dev/null
cp sqlite3.c sqlite3.h "$out/"
echo "web-sqlite: $(grep -m1 '#define SQLITE_VERSION ' "$out/sqlite3.h")"
