#!/usr/bin/env bash
# What GDAL and LibreOffice read of one table per code page: a table of two names in each
# page (written by python3-dbf, marked in byte 29), a third name appended by dbftool,
# then read by `ogr2ogr -f CSV` (which decodes by byte 29) and by LibreOffice's headless
# Calc (which takes the character set of its import options: the page's own is given).
# Prints the commands and what they read. Not part of `make test` (the interop tests are);
# for the record of a change.
# Usage: tests/dbf/code_page_readings.sh BUILD_DIR
set -euo pipefail
build="$(realpath "${1:?usage: code_page_readings.sh BUILD_DIR}")"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# page for python3-dbf, LibreOffice's character set number, two names, a third that
# dbftool appends
pages=(
  "cp1252 1 Bestätigung|„Müller“ – 5 €|Straße Œuvre ‰"
  "cp437 3 Müller Straße|Ärger Öl Übel|Größe ½ ±"
  "cp850 4 Müller Straße|Ärger Öl Übel|Größe ½ Ø"
  "cp852 25 Łódź Řehoř|Žďár Śląsk|Ťuk Ő ß"
  "cp866 30 Жук Москва|Ёлка|Щука ё"
  "cp1250 33 Łódź Řehoř|„Žďár“ – 5 €|Ťuk Ő ß"
  "cp1251 34 Жук Москва|„Ёлка“ – 5 €|Щука ё"
)
for entry in "${pages[@]}"; do
  read -r page charset names <<<"$entry"
  IFS='|' read -r first second third <<<"$names"
  table="t_$page.dbf"
  /usr/bin/python3 "$source_dir/tests/dbf/python_dbf_tables.py" codepage "$table" "$page" "$first" "$second"
  "$build/tools/dbftool/dbftool" append "$table" "NAME=$third" "NR=3"
  echo "== $table: byte 29 = 0x$(xxd -s 29 -l 1 -p "$table")"
  echo "\$ ogr2ogr -f CSV /vsistdout/ $table"
  ogr2ogr -f CSV /vsistdout/ "$table"
  echo "\$ soffice --headless --infilter=dBase:$charset --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' $table"
  soffice -env:UserInstallation="file://$work/profile" --headless --infilter="dBase:$charset" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$work/lo" "$table" >/dev/null 2>&1
  cat "$work/lo/${table%.dbf}.csv"
  echo
done
