#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the sample
# dictionary folder that the build makes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
export ZELTO_DICTIONARY_FOLDER="${ZELTO_DICTIONARY_FOLDER:-$build/sample}"
exec "$build/bin/zelto_loader" "$@"
