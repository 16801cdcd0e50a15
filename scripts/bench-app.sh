#!/usr/bin/env bash
# Builds the project and runs the application's benchmark
# (build/bin/app_benchmark, tests/app/mainwindow/AppBenchmark.cpp): under an
# X server of its own it starts the program as a user would (the stored
# account logs in automatically), types searches and reads the program's own
# timing lines and resident memory.
#
#   scripts/bench-app.sh [--online] [--save-baseline] [--compare[=N]] [benchmark options...]
#
# --online        the online road, against the stand-in web service that the
#                 benchmark serves itself on 127.0.0.1 (offline otherwise).
# --save-baseline keeps the program folder just built (the launcher and
#                 build/bin/libs) in build/app-baseline, to measure later
#                 builds against.
# --compare[=N]   N rounds (default 1) alternating the kept baseline and the
#                 new build, each printing its figures (the machine is shared:
#                 compare within a round).
# Other options go to the benchmark: --searches=N (default 1000), --starts=N
# (cold starts, default 5), --display=:N (default: the first free one).
# ZELTO_BENCH_KEEP=1 keeps the benchmark's folder (the program's log and a
# copy of its memory mappings at each memory point) and prints its path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"

save_baseline=0
rounds=0
args=()
for arg in "$@"; do
  case "$arg" in
    --save-baseline) save_baseline=1 ;;
    --compare) rounds=1 ;;
    --compare=*) rounds="${arg#--compare=}" ;;
    *) args+=("$arg") ;;
  esac
done
baseline="$build/app-baseline"

bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
bench="$build/bin/app_benchmark"
if [ ! -e "$build/sample/dictionaries.cfg" ]; then
  echo "bench-app.sh: the sample folder $build/sample was not built; see the build's warnings" >&2
  exit 1
fi

if [ "$save_baseline" = 1 ]; then
  rm -rf "$baseline"
  mkdir -p "$baseline"
  cp -a "$build/bin/zelto_loader" "$build/bin/libs" "$baseline/"
  git -C "$root" rev-parse HEAD >"$baseline/commit" 2>/dev/null || true
  echo "Baseline kept in $baseline"
fi

if [ "$rounds" = 0 ]; then
  "$bench" ${args[@]+"${args[@]}"}
  exit
fi
if [ ! -x "$baseline/zelto_loader" ]; then
  echo "bench-app.sh: no baseline in $baseline; run with --save-baseline on the build to compare against" >&2
  exit 1
fi
for round in $(seq 1 "$rounds"); do
  echo "== Round $round of $rounds: baseline ($(cat "$baseline/commit" 2>/dev/null || echo unknown))"
  "$bench" --loader="$baseline/zelto_loader" ${args[@]+"${args[@]}"} || true
  echo "== Round $round of $rounds: new"
  "$bench" ${args[@]+"${args[@]}"} || true
done
