#!/usr/bin/env bash
# dbfbrowse on tables it cannot open, under a real X server (run it through xvfb-run):
# each time a message box titled "dbfbrowse" comes up, Enter closes it, the program
# ends with status 1, and stderr holds the message, the file's name and the cause the
# table engine gave (German, naming the file). The box's text itself is checked in the
# browser's tests (cannotOpenBox).
# The X server must not reset between the cases (xvfb-run -s "... -noreset"): a program
# that connects while it resets finds no display.
# Usage: cannot_open_test.sh DBFBROWSE
set -euo pipefail

dbfbrowse="$(realpath "${1:?usage: cannot_open_test.sh DBFBROWSE}")"
[ -n "${DISPLAY:-}" ] || { echo "cannot_open_test: no DISPLAY; run through xvfb-run" >&2; exit 1; }
work="$(mktemp -d /tmp/dbfbrowse-test.XXXXXX)"
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "cannot_open_test: FAIL: $*" >&2; exit 1; }

printf 'no table at all' >"$work/KEIN.DBF"
printf '\x03\x7e\x07\x0f\x00\x00\x00\x00\x41\x00\x06\x00' >"$work/SEITE.DBF"
head -c 17 /dev/zero >>"$work/SEITE.DBF"
printf '\x7b\x00\x00NAME\x00\x00\x00\x00\x00\x00\x00C\x00\x00\x00\x00\x05' >>"$work/SEITE.DBF"
head -c 15 /dev/zero >>"$work/SEITE.DBF"
printf '\x0d\x1a' >>"$work/SEITE.DBF"

check() {  # file, the cause stderr must name
  local file="$1" cause="$2"
  "$dbfbrowse" "$file" 2>"$work/err" &
  program=$!
  local window="" deadline=$((SECONDS + 60))
  until window="$(xdotool search --onlyvisible --name '^dbfbrowse$' 2>/dev/null | head -1)" && [ -n "$window" ]; do
    kill -0 "$program" 2>/dev/null || fail "$file: dbfbrowse ended without a message box: $(cat "$work/err")"
    [ "$SECONDS" -lt "$deadline" ] || fail "$file: no message box within 60 s"
    sleep 0.2
  done
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key Return
  deadline=$((SECONDS + 30))
  while kill -0 "$program" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$file: dbfbrowse did not end after Enter on its message box"
    sleep 0.2
  done
  local status=0
  wait "$program" || status=$?
  program=""
  [ "$status" -eq 1 ] || fail "$file: exit status $status, expected 1"
  grep -qF "dbfbrowse: Datei kann nicht geöffnet werden: $file: $file: $cause" "$work/err" ||
    fail "$file: stderr says: $(cat "$work/err")"
}

check "$work/FEHLT.DBF" "kann nicht geöffnet werden: nicht vorhanden"
check "$work/KEIN.DBF" "ist keine Tabelle: zu kurz für einen Tabellenkopf (15 Bytes)"
check "$work/SEITE.DBF" "nennt im Tabellenkopf (Byte 29) die unbekannte Codeseite 0x7B"
echo "cannot_open_test: 3 passed, 0 failed"
