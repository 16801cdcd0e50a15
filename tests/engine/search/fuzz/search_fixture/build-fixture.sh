#!/usr/bin/env bash
# Writes the searchHtml fuzz target's dictionary folder with the dictionary
# builder: the two dictionaries, their stems, the stop words, and language
# models of es, en and ca trained on the test texts.
# Usage: build-fixture.sh ZELTO_DICTBUILDER LANGMODEL_TEXTS OUTPUT_FOLDER
set -euo pipefail
tool="$1"
texts="$2"
out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

work="$out.building"
rm -rf "$work"
mkdir -p "$work/models"
"$tool" store --out "$work/dicc_es.zel" "$here/dicc_es.tsv" >/dev/null
"$tool" store --out "$work/dict_en.tcb" --encoding base64 "$here/dict_en.tsv" >/dev/null
"$tool" wfa --lemmas --out "$work/stems_es.wfa" "$here/stems_es.tsv" >/dev/null
"$tool" wfa --lemmas --out "$work/stems_en.wfa" "$here/stems_en.tsv" >/dev/null
"$tool" store --out "$work/stop_words.tcb" --encoding stored "$here/stop_words.tsv" >/dev/null
"$tool" config --out "$work/dictionaries.cfg" "$here/dictionaries.xml"
for lang in es en ca; do
  "$tool" model --lang "$lang" --out "$work/models" "$texts/$lang.txt" >/dev/null
done
rm -rf "$out"
mv "$work" "$out"
