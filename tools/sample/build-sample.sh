#!/usr/bin/env bash
# Builds the sample dictionary folder from Debian packages (installed by
# scripts/setup-deps.sh):
#   dictionaries.cfg          the two dictionaries below, enciphered
#   freedict_spa_eng.zel      dict-freedict-spa-eng, text2html records
#   <md5>.zel                 dict-freedict-eng-spa, stored under the MD5 of
#                             its name freedict_eng_spa
#   stems_es.wfa, stems_en.wfa  Hunspell forms (unmunch) and their lemmas
#   stop_words.tcb            the hand lists beside this script
#   models/tcb/*.tcb          the seven language models (es en ca pt fr de it)
# The folder is built beside the target and moved into place at the end, so
# an interrupted build never leaves half a folder.
#
# Usage: build-sample.sh ZELTO_DICTBUILDER OUTPUT_FOLDER
set -euo pipefail

tool="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
start=$SECONDS

dictd=/usr/share/dictd
hunspell=/usr/share/hunspell
words=/usr/share/dict
locale=/usr/share/locale
# Catalogs of packages every Debian system has; absent ones are skipped.
catalogs=(coreutils bash dpkg tar apt)
# Word list per model language.
declare -A wordlist=(
  [es]=spanish [en]=american-english [ca]=catalan [pt]=portuguese
  [fr]=french [de]=ngerman [it]=italian
)

for f in "$dictd"/freedict-spa-eng.index "$dictd"/freedict-spa-eng.dict.dz \
         "$dictd"/freedict-eng-spa.index "$dictd"/freedict-eng-spa.dict.dz \
         "$hunspell"/es_ES.aff "$hunspell"/es_ES.dic "$hunspell"/en_US.aff "$hunspell"/en_US.dic \
         /usr/bin/unmunch; do
  if [ ! -e "$f" ]; then
    echo "build-sample.sh: $f is missing; run scripts/setup-deps.sh" >&2
    exit 1
  fi
done
for lang in "${!wordlist[@]}"; do
  if [ ! -e "$words/${wordlist[$lang]}" ]; then
    echo "build-sample.sh: $words/${wordlist[$lang]} is missing; run scripts/setup-deps.sh" >&2
    exit 1
  fi
done

work="$out.building"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp" "$work"' EXIT
rm -rf "$work"
mkdir -p "$work/models"

# The Spanish stems take longest: start them first, in the background.
stems() {  # LANG DICTIONARY
  unmunch "$hunspell/$2.dic" "$hunspell/$2.aff" 2>/dev/null >"$tmp/forms_$1"
  "$tool" stems --aff "$hunspell/$2.aff" --dic "$hunspell/$2.dic" --out "$work/stems_$1.wfa" "$tmp/forms_$1"
  rm -f "$tmp/forms_$1"
}
stems es es_ES &
stems_es=$!

stems en en_US
"$tool" freedict --index "$dictd/freedict-spa-eng.index" --dict "$dictd/freedict-spa-eng.dict.dz" \
  --out "$work/freedict_spa_eng.zel"
eng_spa="$(printf '%s' freedict_eng_spa | md5sum | cut -d' ' -f1)"
"$tool" freedict --index "$dictd/freedict-eng-spa.index" --dict "$dictd/freedict-eng-spa.dict.dz" \
  --out "$work/$eng_spa.zel"
cat "$here/stop_words_es.tsv" "$here/stop_words_en.tsv" \
  | "$tool" store --out "$work/stop_words.tcb" >/dev/null
"$tool" config --out "$work/dictionaries.cfg" "$here/dictionaries.xml"

# Language models: translated program messages (English: their originals)
# and a word list per language, trained by the builder's model command.
for lang in es en ca pt fr de it; do
  inputs=()
  for c in "${catalogs[@]}"; do
    mo="$locale/$lang/LC_MESSAGES/$c.mo"
    [ "$lang" = en ] && mo="$locale/es/LC_MESSAGES/$c.mo"
    if [ -e "$mo" ]; then inputs+=("$mo"); fi
  done
  originals=()
  [ "$lang" = en ] && originals=(--originals)
  "$tool" corpus --out "$tmp/corpus_$lang.txt" "${originals[@]}" "${inputs[@]}" "$words/${wordlist[$lang]}"
  "$tool" model --lang "$lang" --out "$work/models" "$tmp/corpus_$lang.txt" >/dev/null
done

wait "$stems_es"

rm -rf "$out"
mv "$work" "$out"
echo "Sample dictionary folder $out built in $((SECONDS - start)) s ($(du -sh "$out" | cut -f1))"
