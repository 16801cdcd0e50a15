#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup-deps.sh"
# CI builds carry no debug information: they build faster.
if [ -n "${CI:-}" ]; then export CMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}"; fi
bash "$root/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
