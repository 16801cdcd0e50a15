#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it through its
# launcher on the sample dictionary folder that the build makes, offline.
# While the program runs already, it only brings its window forward; beside a
# run.sh --online of this checkout it brings that one's window forward (or,
# while that one builds, says so and ends), and run.sh --online beside a
# running offline program says so and ends: one program at a time.
# "/nocopy" makes the launcher run the program folder just built
# (build/bin/libs) rather than a per-user copy of an earlier build.
#
#   scripts/run.sh [--online] [program arguments...]
#
# --online  starts the stand-in outside services (build/bin/zelto_services_standin)
#           on 127.0.0.1:${ZELTO_STANDIN_PORT:-18080} (covers on the next
#           port, updates over HTTPS on the one after) and runs the program
#           online against them, with a data folder of its own
#           (build/online-data) whose developer overrides point the program
#           at them: web service, look-ups, analytics collector and update
#           server, whose certificate authority the program trusts through
#           ZELTO_DEVELOPER_CA. The update server offers the program folder
#           just built as the next version. Log in as demo@example.org with
#           the password demo1234; search for "casa" or "house". The
#           stand-in stops with the program (also with the one restarted
#           after an update). While another run.sh --online of the same build
#           runs (its data folder in use), or when one of the three ports is
#           in use, it says so and stops before it builds or touches a file.
#           ZELTO_SPEECH_WAV=FILE makes the pronunciation button write its
#           speech to that WAV file.
set -euo pipefail
# Resolved paths: after an update the program starts itself again by the
# path the system resolved, and the online run follows it by that path.
root="$(cd "$(dirname "$0")/.." && pwd -P)"
build="$(realpath -m "${ZELTO_BUILD_DIR:-$root/build}")"
online=0
if [ "${1:-}" = "--online" ]; then
  online=1
  shift
fi
port="${ZELTO_STANDIN_PORT:-18080}"
data_home="$build/online-data"
# One online run per data folder: a second one would write the running one's
# authority and overrides, and its program would hand over to the running
# one's window. The lock is held while this script runs (its children do not
# inherit it, so nothing they leave behind keeps it).
take_data_folder() {
  mkdir -p "$data_home"
  exec 9>>"$data_home/run.lock"
  if ! flock -n 9; then
    echo "run.sh: another run.sh --online runs with the data folder $data_home;" \
      "quit its Zelto first" >&2
    exit 1
  fi
}
# The ports of the stand-in services must be free. This build's data folder
# is not in use (above), so one in use is another program's or another
# build's, and another port is safe.
# A port is checked by binding it as the stand-in does (address reuse on):
# one taken by a listener or by a connection's local end (a port in the
# kernel's range for outgoing connections) is in use. Where python3 cannot
# tell (not installed yet) only a listener is seen.
port_taken() {
  local answer=2
  if command -v python3 >/dev/null 2>&1; then
    python3 - "$1" <<'PY' 2>/dev/null && answer=0 || answer=$?
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(3)
sys.exit(4)
PY
  fi
  case "$answer" in
    3) return 0 ;;
    4) return 1 ;;
  esac
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
check_ports() {
  local p
  for p in "$port" $((port + 1)) $((port + 2)); do
    if port_taken "$p"; then
      echo "run.sh: port $p on 127.0.0.1 is in use (another program, or the run.sh --online of another build?);" \
        "set ZELTO_STANDIN_PORT to a free port" >&2
      exit 1
    fi
  done
}
# Whether a program holds the lock of this data folder: then a start only
# brings its window forward, and a build now would change nothing it runs.
# Asked of the lock itself, as the launcher asks: a shared request, let go
# at once (a program starting meanwhile tries again). That holds on any
# file system and from any process namespace.
program_runs() {
  local folder="$1" status=0
  [ -d "$folder" ] || return 1
  flock -n -s -E 75 "$folder" true 9>&- || status=$?
  [ "$status" = 75 ]
}
# One program per user at a time from this checkout: the offline one and the
# one of run.sh --online would each capture words on the same display.
offline_folder="${XDG_DATA_HOME:-$HOME/.local/share}/Orvantis/Zelto"
if [ "$online" = 1 ]; then
  take_data_folder
  if program_runs "$offline_folder"; then
    echo "run.sh: Zelto runs offline (data folder $offline_folder); quit it first, then run run.sh --online" >&2
    exit 1
  fi
  check_ports
elif program_runs "$data_home/Orvantis/Zelto"; then
  # The window of run.sh --online comes forward, as a second start does.
  echo "run.sh: the Zelto of run.sh --online runs; its window comes forward" >&2
  XDG_DATA_HOME="$data_home" exec "$build/bin/zelto_loader" /nocopy "$@"
elif [ -e "$data_home/run.lock" ] && ! flock -n "$data_home/run.lock" true; then
  echo "run.sh: run.sh --online runs (building, or between two starts of its Zelto);" \
    "use its Zelto, or quit it first" >&2
  exit 1
fi
if [ "$online" = 1 ] || [ ! -x "$build/bin/zelto_loader" ] \
  || ! program_runs "${XDG_DATA_HOME:-$HOME/.local/share}/Orvantis/Zelto"; then
  bash "$root/scripts/setup-deps.sh" 9>&-
  bash "$root/scripts/build.sh" 9>&-
fi
# The launcher changes the current directory: the folder must be absolute.
ZELTO_DICTIONARY_FOLDER="$(realpath -m "${ZELTO_DICTIONARY_FOLDER:-$build/sample}")"
export ZELTO_DICTIONARY_FOLDER

if [ "$online" = 0 ]; then
  export ZELTO_FORCE_ONLINE="${ZELTO_FORCE_ONLINE:-0}"
  exec "$build/bin/zelto_loader" /nocopy "$@"
fi

# Once more: the build takes a while.
check_ports
mkdir -p "$data_home/Orvantis/Zelto"
chmod 700 "$data_home/Orvantis/Zelto"
# The update on offer: the next patch version of the one just built.
version="$(sed -n 's/^project(Zelto VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
next_version="${version%.*}.$(( ${version##*.} + 1 )).0"
ca="$data_home/standin-ca.pem"
rm -f "$ca"
speech=""
if [ -n "${ZELTO_SPEECH_WAV:-}" ]; then
  wav="$(realpath -m "$ZELTO_SPEECH_WAV" | sed 's/&/\&amp;/g; s/"/\&quot;/g; s/</\&lt;/g')"
  speech="  <Speech wav=\"$wav\"/>"
fi
cat > "$data_home/Orvantis/Zelto/testing_settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<TestingSettings>
  <Server url="127.0.0.1:$port" scheme="http" updateUrl="https://127.0.0.1:$((port + 2))/zd/update/"/>
  <Lookups url="http://127.0.0.1:$port"/>
  <Analytics url="http://127.0.0.1:$port/capture_004" id="99001" pwd="standin-analytics-key-0123456789"/>
  <UpdateParams UpdateCheckSpanSecs="60" DelayUpdateSpanSecs="30"/>
$speech
</TestingSettings>
XML
"$build/bin/zelto_services_standin" --port "$port" --release "$build/bin/libs" --release-version "$next_version" \
  --ca-out "$ca" 9>&- &
standin=$!
trap 'kill "$standin" 2>/dev/null || true; wait "$standin" 2>/dev/null || true' EXIT
# Wait until it listens (or has died).
for _ in $(seq 600); do
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "run.sh: the stand-in services did not start" >&2
    exit 1
  fi
  if [ -s "$ca" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    break
  fi
  sleep 0.1
done
export XDG_DATA_HOME="$data_home"
export ZELTO_DEVELOPER_CA="$ca"
export ZELTO_FORCE_ONLINE="${ZELTO_FORCE_ONLINE:-1}"
status=0
"$build/bin/zelto_loader" /nocopy "$@" 9>&- || status=$?
# The stand-in stays while a program restarted after an update runs.
source "$root/scripts/online-restart.sh"
wait_for_restarted_program "$build" "$data_home"
exit "$status"
