#!/usr/bin/env bash
# tools/web-imgui.sh DIR: unpacks Debian's source package of the Dear ImGui the desktop links
# (libimgui-dev), with Debian's patches applied, into DIR/tree for the web build to compile (the
# library and its OpenGL 3 backend, which speaks WebGL 2 as OpenGL ES 3). The deb-src entry lives
# in a private list inside DIR, so the machine's apt sources are left alone.
set -euo pipefail
out="$1"
[ -f "$out/tree/imgui.cpp" ] && [ -f "$out/tree/backends/imgui_impl_opengl3.cpp" ] && exit 0
mkdir -p "$out/apt/lists/partial" "$out/src"
out="$(cd "$out" && pwd)"
cat >"$out/apt/sources.list" <<'LIST'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
opts=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$out/apt/lists" -o APT::Sandbox::User=root)
echo "web-imgui: fetching Debian's imgui source package"
apt-get "${opts[@]}" update -qq
# The source version of the desktop's package (a binary rebuild adds "+bN" to it).
version="$(dpkg-query -W -f='${source:Version}' libimgui-dev 2>/dev/null || true)"
cd "$out/src"
apt-get "${opts[@]}" source --download-only -qq "imgui${version:+=$version}" || apt-get "${opts[@]}" source --download-only -qq imgui
rm -rf "$out/tree"
dpkg-source -x --no-check ./*.dsc "$out/tree" >/dev/null
echo "web-imgui: $(grep -m1 '#define IMGUI_VERSION ' "$out/tree/imgui.h")"
