#!/usr/bin/env bash
# tools/serve.sh [PORT] [ADDRESS]: serves the page (build/web/site, made by ./tools/build.sh web) and
# nothing else of the build tree. Default 127.0.0.1:8080; give 0.0.0.0 as ADDRESS to let a phone on
# the same network open http://<this machine>:PORT/ (browsers keep saves per address, so keep using
# the same one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8080}"
address="${2:-127.0.0.1}"
[ -f "$root/build/web/site/index.html" ] || { echo "serve: no page in build/web/site; run ./tools/build.sh web first" >&2; exit 1; }
exec node "$root/web/serve.mjs" "$root/build/web/site" "$port" "$address"
