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
# Other options go to the benchmark, e.g. --count=1000,
# --benchmark_filter=searchHtml, --benchmark_repetitions=3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELTO_BUILD_DIR:-$root/build}"

sample=1
large=0
args=()
for arg in "$@"; do
  case "$arg" in
    --large) large=1 ;;
    --large-only) large=1; sample=0 ;;
    *) args+=("$arg") ;;
  esac
done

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

if [ "$sample" = 1 ]; then
  "$bench" ${args[@]+"${args[@]}"}
fi
[ "$large" = 1 ] || exit 0

dictd=/usr/share/dictd
if ! dpkg-query -W -f='${Status}' dict-freedict-deu-eng 2>/dev/null | grep -q 'install ok installed'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing dict-freedict-deu-eng"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends dict-freedict-deu-eng
fi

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

"$bench" --folder="$large_dir" \
  --words="es:$dictd/freedict-spa-eng.index,en:$dictd/freedict-eng-spa.index,de:$dictd/freedict-deu-eng.index" \
  ${args[@]+"${args[@]}"}
