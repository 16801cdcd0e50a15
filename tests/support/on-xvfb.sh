#!/usr/bin/env bash
# Runs a command against an X server of its own (Xvfb picks a free display
# number itself, so parallel tests never race for one) and stops the server
# afterwards. Usage: on-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 60 number <"$fifo"
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
