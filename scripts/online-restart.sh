# Sourced by run.sh. After an update "Reiniciar Zelto" starts the program
# again in a process of its own ("zelto_loader /restart"), so the program
# run.sh started ends while the user goes on with the restarted one. The
# program starts it by its resolved path (/proc/self/exe), so a build reached
# through a symbolic link is looked for by the path it resolves to.

# The restarted loader of this build with this data folder, if one runs.
restarted_program() {
  local build="$1" data_home pid program home
  data_home="$(realpath -m "$2")"
  program="$(realpath -m "$build/bin/zelto_loader" | sed 's/[][\\.^$*+?(){}|]/\\&/g')"
  for pid in $(pgrep -f "(^| )$program /restart( |$)" || true); do
    home="$(tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | sed -n 's/^XDG_DATA_HOME=//p' | head -n 1)"
    if [ -n "$home" ] && [ "$(realpath -m "$home")" = "$data_home" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Returns when no restarted program of this build and data folder runs (a
# restarted one may restart again). Looked for anew each time: one that has
# ended but that its new parent has not reaped yet still answers kill -0,
# and has no command line.
wait_for_restarted_program() {
  local build="$1" data_home="$2"
  while restarted_program "$build" "$data_home" >/dev/null; do
    sleep 1
  done
}
