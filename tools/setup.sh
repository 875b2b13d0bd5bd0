#!/usr/bin/env bash
# Installs whatever the build, the game and the tests need on Debian 12, from Debian's packages,
# then the web page's npm packages at the versions web/package-lock.json pins.
# Safe to run again: packages already present are skipped. --game stops before the web page's npm
# packages (all the game itself needs).
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # the steady frame's instruction budget is counted under callgrind
  valgrind
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  librecast-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libspdlog-dev libfmt-dev
  libstb-dev libopenal-dev libglm-dev libcli11-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei
  # the debug panel: Dear ImGui, its backends' sources among the package's examples
  libimgui-dev
  # the window tests: a display, and real key events typed into it
  xvfb xauth xdotool x11-utils
  # the desktop package: its manual page and its check
  help2man lintian
  python3-matplotlib chromium
  # the sound generator: numpy and scipy synthesise, oggenc encodes
  python3-numpy python3-scipy vorbis-tools
  # the web build: emscripten, SQLite's source (dpkg-dev, tcl), font subsetting
  emscripten dpkg-dev tcl fonttools
)
# npm comes with nodejs from other sources; Debian's own only when there is none.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
# tools/play.sh needs only the game: no web packages.
[ "${1:-}" = --game ] && exit 0
if [ ! -f "$root/web/node_modules/.package-lock.json" ] || ! cmp -s "$root/web/package-lock.json" "$root/web/node_modules/.cw-lock"; then
  echo "setup: installing the web page's npm packages (web/package-lock.json)"
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root/web/package-lock.json" "$root/web/node_modules/.cw-lock"
fi
