#!/usr/bin/env bash
# Screenshots of every dialog page under Xvfb, for a look by eye:
#   scripts/dialog-shots.sh [output folder]   (default build/shots/dialogs)
# Each shot is taken by build/bin/dialogs_preview (ZELTO_BIN_DIR overrides
# the folder) on the X server, never on the offscreen platform that the test
# run sets. Fails when a shot is missing or empty; exits 77 (skipped) without
# xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${ZELTO_BIN_DIR:-$root/build/bin}"
out="${1:-$root/build/shots/dialogs}"
command -v xvfb-run >/dev/null || { echo "xvfb-run not found: no screenshots"; exit 77; }
mkdir -p "$out"
# The settings dialog shows its local-mode section only with dictionaries.
export ZELTO_DICTIONARY_FOLDER="${ZELTO_DICTIONARY_FOLDER:-$bin/../sample}"

shots=()
for type in 0 1 2 3 4 6 8 9 10 16 17 18; do shots+=("message_$type message --type $type"); done
for state in 1 2 3 4; do shots+=("about_$state about --state $state"); done
shots+=("about_5_ready about --state 5 --ready")
shots+=("terms_es terms" "terms_en terms --lang en" "popup popup" "message_2_ru message --type 2 --lang ru")
for mode in 0 1 2 3; do shots+=("proxy_$mode proxy --mode $mode"); done
shots+=("settings settings" "settings_en settings --lang en" "results results")
shots+=("library library" "library_empty library --count 0" "library_busy library --busy" "library_large library --count 40")
shots+=("account account" "account_year_error account --year-error")
shots+=("password password" "password_errors password --errors" "password_set password --set")

# Parallel xvfb-run -a calls can race for the same display: a shot that
# failed is taken again.
printf '%s\n' "${shots[@]}" | xargs -P 4 -I{} bash -c '
  set -- {}
  name=$1; shift
  for attempt in 1 2 3; do
    rm -f "'"$out"'/$name.png"
    timeout 60 env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" "'"$bin"'/dialogs_preview" "$@" \
      --shot "'"$out"'/$name.png" >/dev/null 2>&1 || true
    [ -s "'"$out"'/$name.png" ] && break
    sleep "$attempt"
  done
'
missing=0
for shot in "${shots[@]}"; do
  name=${shot%% *}
  if [ ! -s "$out/$name.png" ]; then echo "missing: $out/$name.png"; missing=1; fi
done
[ "$missing" = 0 ] && echo "${#shots[@]} screenshots in $out"
exit "$missing"
