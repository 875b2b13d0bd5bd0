#!/usr/bin/env bash
# tools/serve.sh [PORT] [ADDRESS]: serves the web build (build/web, made by ./tools/build.sh web).
# Default 127.0.0.1:8080; give 0.0.0.0 as ADDRESS to let a phone on the same network open
# http://<this machine>:PORT/ (browsers keep saves per address, so keep using the same one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8080}"
address="${2:-127.0.0.1}"
[ -f "$root/build/web/index.html" ] || { echo "serve: no page in build/web; run ./tools/build.sh web first" >&2; exit 1; }
echo "serve: http://$address:$port/"
exec node "$root/web/serve.mjs" "$root/build/web" "$port" "$address"
