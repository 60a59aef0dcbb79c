#!/usr/bin/env bash
# Builds Quorvel's page into build-web/site/: the core compiled to
# WebAssembly with Emscripten, the module quorvel.mjs, the page with its
# worker, and the zip library from npm. The site fetches nothing from
# elsewhere at run time; any static file server can host it.
#
#   bash scripts/web.sh                  build
#   bash scripts/web.sh --serve [PORT]   build, then serve it on 127.0.0.1
#                                        (any free port unless PORT is given)
set -euo pipefail
cd "$(dirname "$0")/.."

serve=false
port=0
case "${1:-}" in
  --serve) serve=true; port="${2:-0}" ;;
  "") ;;
  *) echo "usage: bash scripts/web.sh [--serve [PORT]]" >&2; exit 2 ;;
esac

bash scripts/ensure-packages.sh cmake make emscripten nodejs
# Node from elsewhere than Debian brings its own npm, which Debian's would
# fight with.
command -v npm > /dev/null || bash scripts/ensure-packages.sh npm
# Debian's Emscripten runs its optimiser with the machine's Node, which finds
# Debian's acorn module only here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The npm packages that package-lock.json names, installed again only when
# it changed.
if ! cmp -s web/package-lock.json web/node_modules/.quorvel-lock; then
  (cd web && npm ci --no-audit --no-fund)
  cp web/package-lock.json web/node_modules/.quorvel-lock
fi

mkdir -p build-web
emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_UI=OFF > build-web/configure.log 2>&1 ||
  { cat build-web/configure.log >&2; exit 1; }
cmake --build build-web/wasm -j 2

site=build-web/site
rm -rf "$site.new"
mkdir -p "$site.new/vendor"
cp web/index.html web/style.css web/page.mjs web/worker.mjs web/quorvel.mjs web/latin1.mjs "$site.new/"
cp build-web/wasm/web/quorvel-core.mjs build-web/wasm/web/quorvel-core.wasm "$site.new/"
cp web/node_modules/fflate/esm/browser.js "$site.new/vendor/fflate.mjs"
cp web/node_modules/fflate/LICENSE "$site.new/vendor/fflate.LICENSE"
rm -rf "$site"
mv "$site.new" "$site"
echo "$site/"

if $serve; then
  exec node web/serve.mjs "$site" "$port"
fi
