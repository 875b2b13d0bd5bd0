#!/usr/bin/env bash
# tools/web-source-package.sh NAME DIR: unpacks Debian's source package of a library the desktop
# links, with Debian's patches applied, for the web build to compile from source:
#   sqlite  SQLite's amalgamation (DIR/sqlite3.c, DIR/sqlite3.h), from sqlite3 (libsqlite3-dev)
#   imgui   Dear ImGui's tree (DIR/tree, with its OpenGL 3 backend, which speaks WebGL 2 as OpenGL
#           ES 3), from imgui (libimgui-dev)
# The source version is the desktop package's when the archive still has it, else the newest. The
# deb-src entry lives in a private list inside DIR, so the machine's apt sources are left alone.
# Does nothing when DIR already holds the result.
set -euo pipefail
name="${1:?usage: web-source-package.sh sqlite|imgui DIR}"
out="${2:?usage: web-source-package.sh sqlite|imgui DIR}"
case "$name" in
  sqlite) source_pkg=sqlite3; dev_pkg=libsqlite3-dev; made=("$out/sqlite3.c" "$out/sqlite3.h") ;;
  imgui) source_pkg=imgui; dev_pkg=libimgui-dev; made=("$out/tree/imgui.cpp" "$out/tree/backends/imgui_impl_opengl3.cpp") ;;
  *) echo "web-source-package: unknown package $name (sqlite, imgui)" >&2; exit 2 ;;
esac
done=1
for f in "${made[@]}"; do [ -f "$f" ] || done=0; done
[ "$done" = 1 ] && exit 0

mkdir -p "$out/apt/lists/partial" "$out/src"
out="$(cd "$out" && pwd)"
cat >"$out/apt/sources.list" <<'LIST'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
opts=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$out/apt/lists" -o APT::Sandbox::User=root)
echo "web-source-package: fetching Debian's $source_pkg source package"
apt-get "${opts[@]}" update -qq
# The source version of the desktop's package (a binary rebuild adds "+bN" to it).
version="$(dpkg-query -W -f='${source:Version}' "$dev_pkg" 2>/dev/null || true)"
cd "$out/src"
apt-get "${opts[@]}" source --download-only -qq "$source_pkg${version:+=$version}" || apt-get "${opts[@]}" source --download-only -qq "$source_pkg"

case "$name" in
  sqlite)
    rm -rf tree build
    dpkg-source -x --no-check ./*.dsc tree >/dev/null
    mkdir build && cd build
    ../tree/configure --disable-tcl >/dev/null
    make sqlite3.c >/dev/null
    cp sqlite3.c sqlite3.h "$out/"
    echo "web-source-package: $(grep -m1 '#define SQLITE_VERSION ' "$out/sqlite3.h")"
    ;;
  imgui)
    rm -rf "$out/tree"
    dpkg-source -x --no-check ./*.dsc "$out/tree" >/dev/null
    echo "web-source-package: $(grep -m1 '#define IMGUI_VERSION ' "$out/tree/imgui.h")"
    ;;
esac
