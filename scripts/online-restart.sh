# Sourced by run.sh. After an update "Reiniciar Zelto" starts the program
# again in a process of its own ("zelto_loader /restart"), so the program
# run.sh started ends while the user goes on with the restarted one.

# The restarted loader of this build with this data folder, if one runs.
restarted_program() {
  local build="$1" data_home="$2" pid program
  program="$(printf '%s' "$build/bin/zelto_loader" | sed 's/[][\\.^$*+?(){}|]/\\&/g')"
  for pid in $(pgrep -f "(^| )$program /restart( |$)" || true); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_DATA_HOME=$data_home"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Returns when no restarted program of this build and data folder runs (a
# restarted one may restart again).
wait_for_restarted_program() {
  local build="$1" data_home="$2" pid
  while pid="$(restarted_program "$build" "$data_home")"; do
    while kill -0 "$pid" 2>/dev/null; do
      sleep 1
    done
  done
}
