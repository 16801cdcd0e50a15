#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it through its
# launcher on the sample dictionary folder that the build makes, offline.
# "/nocopy" makes the launcher run the program folder just built
# (build/bin/libs) rather than a per-user copy of an earlier build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
# The launcher changes the current directory: the folder must be absolute.
ZELTO_DICTIONARY_FOLDER="$(realpath -m "${ZELTO_DICTIONARY_FOLDER:-$build/sample}")"
export ZELTO_DICTIONARY_FOLDER
export ZELTO_FORCE_ONLINE="${ZELTO_FORCE_ONLINE:-0}"
exec "$build/bin/zelto_loader" /nocopy "$@"
