#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it through its
# launcher on the sample dictionary folder that the build makes, offline.
# "/nocopy" makes the launcher run the program folder just built
# (build/bin/libs) rather than a per-user copy of an earlier build.
#
#   scripts/run.sh [--online] [program arguments...]
#
# --online  starts the stand-in web services (build/bin/zelto_services_standin)
#           on 127.0.0.1:${ZELTO_STANDIN_PORT:-18080} and runs the program
#           online against them, with a data folder of its own
#           (build/online-data) whose developer overrides point the program
#           at the stand-in. Any user name and password log in; search for
#           "casa" or "house" to see results. The stand-in stops with the
#           program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"
online=0
if [ "${1:-}" = "--online" ]; then
  online=1
  shift
fi
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
# The launcher changes the current directory: the folder must be absolute.
ZELTO_DICTIONARY_FOLDER="$(realpath -m "${ZELTO_DICTIONARY_FOLDER:-$build/sample}")"
export ZELTO_DICTIONARY_FOLDER

if [ "$online" = 0 ]; then
  export ZELTO_FORCE_ONLINE="${ZELTO_FORCE_ONLINE:-0}"
  exec "$build/bin/zelto_loader" /nocopy "$@"
fi

port="${ZELTO_STANDIN_PORT:-18080}"
data_home="$build/online-data"
mkdir -p "$data_home/Orvantis/Zelto"
chmod 700 "$data_home/Orvantis/Zelto"
cat > "$data_home/Orvantis/Zelto/testing_settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TestingSettings>
  <Server url="127.0.0.1:$port" scheme="http"/>
  <Lookups url="http://127.0.0.1:$port"/>
</TestingSettings>
XML
"$build/bin/zelto_services_standin" --port "$port" &
standin=$!
trap 'kill "$standin" 2>/dev/null || true; wait "$standin" 2>/dev/null || true' EXIT
# Wait until it listens (or has died).
for _ in $(seq 50); do
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "run.sh: the stand-in services did not start" >&2
    exit 1
  fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    break
  fi
  sleep 0.1
done
export XDG_DATA_HOME="$data_home"
export ZELTO_FORCE_ONLINE="${ZELTO_FORCE_ONLINE:-1}"
"$build/bin/zelto_loader" /nocopy "$@"
