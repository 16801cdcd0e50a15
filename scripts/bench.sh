#!/usr/bin/env bash
# Builds the project and runs the engine's benchmark over the sample
# dictionary folder (build/sample).
#
#   scripts/bench.sh [--large] [--large-only] [benchmark options...]
#
# --large       afterwards, the same benchmark over a larger folder
#               (build/sample-large): the sample plus FreeDict German-English
#               (dict-freedict-deu-eng, about half a million entries, installed
#               here when missing), imported by the dictionary builder, with
#               words from all three dictionaries. The import takes about
#               half a minute and 150 MB; it is redone only when its inputs
#               change.
# --large-only  the larger folder alone.
# --save-baseline  keeps the engine and key-value module just built, and the
#               sample's language models, in build/bench-baseline, to measure
#               later builds against (their own models go with them: a later
#               trainer may write tables of another form).
# --save-baseline=COMMIT  the same for the tree of COMMIT, built beside
#               (build/bench-baseline-build), so that the engine just built
#               is measured against the engine of that commit.
# --compare[=N] runs the kept baseline and the new build side by side on each
#               folder: the same searches over the same dictionaries, each
#               build with its own engine, key-value module and models. First
#               both write every page of their searches and every detected
#               language (--dump) and the two dumps are compared (the count
#               of differing pages is printed, the first differences shown),
#               then N rounds (default 3) of the benchmark alternate between
#               the two, each round printing both summaries (these machines
#               are noisy: compare within a round). Without --count the
#               comparison makes 16,000 searches.
# --sdcv[=N]    instead of the benchmarks over the sample, N rounds (default 2) of 2,000 typed searches over
#               the sample, the engine's and then sdcv's (StarDict's console
#               look-up, over the same FreeDict dictionaries converted to
#               its format; installed here when missing) on the same words.
# --load[=N]    the same beside a CPU load of four times the cores
#               (stress-ng, installed here when missing), started 10 s
#               before the first search and ended after the last.
# Other options go to the benchmark, e.g. --count=1000,
# --benchmark_filter=searchHtml, --benchmark_repetitions=3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"

sample=1
large=0
save_baseline=0
baseline_commit=""
rounds=0
count_given=0
yardstick=0
load=0
args=()
for arg in "$@"; do
  case "$arg" in
    --large) large=1 ;;
    --large-only) large=1; sample=0 ;;
    --save-baseline) save_baseline=1 ;;
    --save-baseline=*) save_baseline=1; baseline_commit="${arg#--save-baseline=}" ;;
    --compare) rounds=3 ;;
    --compare=*) rounds="${arg#--compare=}" ;;
    --count=*) count_given=1; args+=("$arg") ;;
    --sdcv) yardstick=2 ;;
    --sdcv=*) yardstick="${arg#--sdcv=}" ;;
    --load) yardstick=2; load=1 ;;
    --load=*) yardstick="${arg#--load=}"; load=1 ;;
    *) args+=("$arg") ;;
  esac
done
baseline="$build/bench-baseline"

bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
bench="$build/bin/engine_sample_benchmark"
if [ ! -x "$bench" ]; then
  echo "bench.sh: $bench was not built (Google Benchmark: libbenchmark-dev)" >&2
  exit 1
fi
if [ ! -e "$build/sample/dictionaries.cfg" ]; then
  echo "bench.sh: the sample folder $build/sample was not built; see the build's warnings" >&2
  exit 1
fi

if [ "$save_baseline" = 1 ]; then
  from="$build"
  commit="$(git -C "$root" rev-parse HEAD 2>/dev/null || true)"
  if [ -n "$baseline_commit" ]; then
    commit="$(git -C "$root" rev-parse --verify "$baseline_commit^{commit}")"
    source="$build/bench-baseline-src"
    from="$build/bench-baseline-build"
    rm -rf "$source"
    mkdir -p "$source"
    git -C "$root" archive "$commit" | tar -x -C "$source"
    echo "Building $commit in $from"
    cmake -S "$source" -B "$from" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
    cmake --build "$from" -j"$(nproc)" --target ZeltoQVE zelto_tokyocabinet zelto_sample
  fi
  rm -rf "$baseline"
  mkdir -p "$baseline/libs"
  cp "$from/bin/libs/libZeltoQVE.so" "$from/bin/libs/libzelto_tokyocabinet.so" "$baseline/libs/"
  # The engine runs the store checker from beside itself (older builds have none).
  if [ -e "$from/bin/libs/zelto_storecheck" ]; then
    cp "$from/bin/libs/zelto_storecheck" "$baseline/libs/"
  fi
  cp -a "$from/sample/models" "$baseline/models"
  echo "$commit" >"$baseline/commit"
  echo "Baseline ($commit) kept in $baseline"
fi
if [ "$rounds" != 0 ] && [ ! -e "$baseline/libs/libZeltoQVE.so" ]; then
  echo "bench.sh: no baseline in $baseline; build the one to compare against and run with --save-baseline" >&2
  exit 1
fi

# The benchmark with the new build, or with the baseline's engine and module
# (found first through the library path; the engine binds the module beside
# itself).
# The baseline reads its own models: the folder's other files are linked
# into a folder beside it.
run_new() { "$bench" "$@"; }
run_baseline() {
  local folder="$build/sample" arg rest=()
  for arg in "$@"; do
    case "$arg" in
      --folder=*) folder="${arg#--folder=}" ;;
      *) rest+=("$arg") ;;
    esac
  done
  if [ -d "$baseline/models" ]; then
    local own="$baseline/folder-$(basename "$folder")"
    rm -rf "$own"
    mkdir -p "$own"
    for f in "$folder"/*; do
      [ "$(basename "$f")" = models ] && continue
      ln -s "$(readlink -f "$f")" "$own/"
    done
    ln -s "$baseline/models" "$own/models"
    folder="$own"
  fi
  LD_LIBRARY_PATH="$baseline/libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$bench" --folder="$folder" \
    ${rest[@]+"${rest[@]}"}
}

# Runs the benchmark over one folder, or compares the two builds there.
measure() {
  if [ "$rounds" = 0 ]; then
    run_new "$@" ${args[@]+"${args[@]}"}
    return
  fi
  local extra=()
  [ "$count_given" = 1 ] || extra=(--count=16000)
  local dumps
  dumps="$(mktemp -d)"
  echo "== Comparing the pages of the baseline ($(cat "$baseline/commit" 2>/dev/null || echo unknown)) and the new build"
  run_baseline "$@" "${extra[@]}" ${args[@]+"${args[@]}"} --dump="$dumps/baseline.txt"
  run_new "$@" "${extra[@]}" ${args[@]+"${args[@]}"} --dump="$dumps/new.txt"
  if cmp -s "$dumps/baseline.txt" "$dumps/new.txt"; then
    echo "Same answers: $(grep -c '^=== ' "$dumps/new.txt") pages and languages alike"
  else
    python3 - "$dumps/baseline.txt" "$dumps/new.txt" <<'PY'
import sys
def records(path):
    out, key, body = [], None, []
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("=== "):
            if key is not None:
                out.append((key, "".join(body)))
            key, body = line.rstrip("\n"), []
        else:
            body.append(line)
    if key is not None:
        out.append((key, "".join(body)))
    return out
old, new = records(sys.argv[1]), records(sys.argv[2])
differing = [(a[0], a[1], b[1]) for a, b in zip(old, new) if a != b]
print("Different answers: %d of %d records differ" % (len(differing), len(old)))
for key, a, b in differing[:10]:
    print("  " + key[4:])
PY
  fi
  rm -rf "$dumps"
  local round
  for round in $(seq 1 "$rounds"); do
    echo "== Round $round of $rounds: baseline"
    run_baseline "$@" "${extra[@]}" ${args[@]+"${args[@]}"} 2>&1 | sed -n '/^Summary/,$p'
    echo "== Round $round of $rounds: new"
    run_new "$@" "${extra[@]}" ${args[@]+"${args[@]}"} 2>&1 | sed -n '/^Summary/,$p'
  done
}

# Installs the Debian packages named that are missing.
install_missing() {
  local p missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -ne 0 ] || return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The engine's typed searches over the sample against sdcv's on the same
# words, alternating, optionally beside a CPU load.
compare_with_sdcv() {
  install_missing sdcv
  [ "$load" = 0 ] || install_missing stress-ng
  local dictd=/usr/share/dictd dir="$build/bench-sdcv" d
  for d in spa-eng eng-spa; do
    python3 "$root/scripts/bench-sdcv.py" convert --index="$dictd/freedict-$d.index" \
      --dict="$dictd/freedict-$d.dict.dz" --name="freedict-$d" --out="$dir/dic"
  done
  local count=2000
  "$bench" --print-words --count=$count >"$dir/words.txt"
  local stress=""
  if [ "$load" = 1 ]; then
    stress-ng --cpu $((4 * $(nproc))) --timeout 600s --quiet &
    stress=$!
    trap 'kill "$stress" 2>/dev/null || true' EXIT
    sleep 10
  fi
  echo "== The engine and sdcv, $count typed searches each, $yardstick rounds;" \
    "load $(cut -d' ' -f1-3 /proc/loadavg)${stress:+ beside stress-ng --cpu $((4 * $(nproc)))}"
  local round
  for round in $(seq 1 "$yardstick"); do
    echo "== Round $round (load $(cut -d' ' -f1 /proc/loadavg))"
    "$bench" --count=$count --benchmark_filter='searchHtml/typed' 2>&1 | grep -E '^  searchHtml/typed'
    python3 "$root/scripts/bench-sdcv.py" time --data-dir="$dir/dic" --words="$dir/words.txt"
  done
  if [ -n "$stress" ]; then
    kill "$stress" 2>/dev/null || true
    wait "$stress" 2>/dev/null || true
    trap - EXIT
  fi
}

if [ "$sample" = 1 ] && [ "$yardstick" = 0 ]; then
  measure
fi
if [ "$yardstick" != 0 ]; then
  mkdir -p "$build/bench-sdcv"
  compare_with_sdcv
fi
[ "$large" = 1 ] || exit 0

dictd=/usr/share/dictd
install_missing dict-freedict-deu-eng

tool="$build/bin/zelto_dictbuilder"
large_dir="$build/sample-large"
zel="$large_dir/freedict_deu_eng.zel"
mkdir -p "$large_dir"
if [ ! -e "$zel" ] || [ "$dictd/freedict-deu-eng.index" -nt "$zel" ] \
   || [ "$dictd/freedict-deu-eng.dict.dz" -nt "$zel" ] || [ "$tool" -nt "$zel" ]; then
  echo "Importing FreeDict German-English into $zel"
  start=$SECONDS
  "$tool" freedict --index "$dictd/freedict-deu-eng.index" --dict "$dictd/freedict-deu-eng.dict.dz" \
    --out "$zel.building.zel"
  mv "$zel.building.zel" "$zel"
  echo "Imported in $((SECONDS - start)) s"
fi

# The sample's own files, linked (or copied across file systems) afresh, so
# that the folder follows the sample.
for f in "$build/sample"/*; do
  name="$(basename "$f")"
  [ "$name" = dictionaries.cfg ] && continue
  rm -rf "${large_dir:?}/$name"
  cp -al "$f" "$large_dir/" 2>/dev/null || cp -a "$f" "$large_dir/"
done
"$tool" config --out "$large_dir/dictionaries.cfg" - <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<dictionaries version="1.0">
  <dictionary>
    <id>000101</id>
    <name>freedict_spa_eng</name>
    <copyright>FreeDict Spanish-English, GNU General Public License, version 2 or later</copyright>
    <parser>text2html</parser>
    <dictionaryDescription>Spanish-English FreeDict Dictionary</dictionaryDescription>
    <languages><language>es</language></languages>
    <definitions>0</definitions>
    <translations>1</translations>
  </dictionary>
  <dictionary>
    <id>000102</id>
    <name>freedict_eng_spa</name>
    <copyright>FreeDict English-Spanish, GNU General Public License, version 2 or later</copyright>
    <parser>text2html</parser>
    <dictionaryDescription>English-Spanish FreeDict Dictionary</dictionaryDescription>
    <languages><language>en</language></languages>
    <definitions>0</definitions>
    <translations>1</translations>
  </dictionary>
  <dictionary>
    <id>000103</id>
    <name>freedict_deu_eng</name>
    <copyright>FreeDict German-English (Ding), GNU General Public License, version 2 or later</copyright>
    <parser>text2html</parser>
    <dictionaryDescription>German-English FreeDict Dictionary</dictionaryDescription>
    <languages><language>de</language></languages>
    <definitions>0</definitions>
    <translations>1</translations>
  </dictionary>
</dictionaries>
EOF

measure --folder="$large_dir" \
  --words="es:$dictd/freedict-spa-eng.index,en:$dictd/freedict-eng-spa.index,de:$dictd/freedict-deu-eng.index"
