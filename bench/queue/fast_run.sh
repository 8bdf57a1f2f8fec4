#!/usr/bin/env bash
# A real send run of sendwerk-senden in the fast pace ([queue] pace=fast): ORDERS
# single-recipient orders, then ORDERS/5 list orders of 5 recipients, each through the
# built cmail against the loopback SMTP server of the tests (Python, STARTTLS + AUTH)
# and, when run as root, the private Postfix of tests/mta (STARTTLS, SASL, delivery
# into a Maildir). Prints per run: wall time, mails per second, CPU time per order and
# the peak memory of sendwerk-senden (GNU time), and the mails that arrived.
# The office's pace would take 10.5 s of pauses per mail (bench_pace has it on the
# virtual clock). Usage: fast_run.sh BUILD_DIR [ORDERS]   (default 1000)
set -euo pipefail
build="$(cd "${1:?usage: fast_run.sh BUILD_DIR [ORDERS]}" && pwd)"
orders="${2:-1000}"
here="$(cd "$(dirname "$0")" && pwd)"
senden="$build/tools/sendwerk-senden/sendwerk-senden"
dbftool="$build/tools/dbftool/dbftool"
cmail="$build/tools/cmail/cmail"
for program in "$senden" "$dbftool" "$cmail"; do
  [ -x "$program" ] || { echo "fast_run: $program is not built" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "fast_run: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

bench_name=fast_run
# shellcheck source=../lib/mail_servers.sh
. "$here/../lib/mail_servers.sh"

# A fresh office below $work/buero for the account HOST PORT USER PASSWORD FROM and CA.
office() {
  local R="$work/buero"
  rm -rf "$R"
  mkdir -p "$R/c/ZUMA/CMail/Ausgang/failure" "$R/c/ZUMA/CMail/Ausgang/quarantine" "$R/t/ZUMA"
  printf '[drives]\nC=%s/c\nT=%s/t\n[tables]\norderfolder=C:\\ZUMA\\\n[mail]\ncafile=%s\n[queue]\npace=fast\n' \
    "$R" "$R" "$6" >"$R/sendwerk.conf"
  "$dbftool" create "$R/c/ZUMA/MWSTDAT" DATVER:C:40 F10:C:10 >/dev/null
  "$dbftool" append "$R/c/ZUMA/MWSTDAT" 'DATVER=C:\ZUMA\' F10=LPT1 >/dev/null
  cp "$R/c/ZUMA/MWSTDAT.DBF" "$R/t/ZUMA/mwstdat.dbf"
  printf '%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$1" "$3" "$4" "$2" "$5" "$5" >"$R/c/ZUMA/CMail/Verbindung.dat"
  "$dbftool" create "$R/c/ZUMA/best" AUFTRNR:N:6 ANSP_KTOI:C:60 NOTIZ:M:10 >/dev/null
  "$dbftool" index "$R/c/ZUMA/best" "$R/c/ZUMA/xauftrnr.ntx" AUFTRNR >/dev/null
  ln -sf "$cmail" "$R/c/ZUMA/CMail/cmail"
}

# ORDERS orders to TO (LIST 1: lists of five recipients, ORDERS/5 of them), then one run.
run() {
  local name="$1" to="$2" list="$3" R="$work/buero" count mails before
  before=$(find "$R/c/ZUMA/CMail" -name '*.result' | wc -l)
  printf '%s,\r\n' "$to" >"$R/c/ZUMA/CMail/WhiteList.mad"
  if [ "$list" = 1 ]; then
    count=$((orders / 5)) mails=$orders
    for i in $(seq "$count"); do
      printf '{%s,%s,%s,%s,%s}|||Rechnung %d|||Guten Tag|||' "$to" "$to" "$to" "$to" "$to" "$i" \
        >"$R/c/ZUMA/CMail/Ausgang/Liste_$((200000 + i))_x.ausg"
    done
  else
    count=$orders mails=$orders
    for i in $(seq "$count"); do
      printf '%s|||Rechnung %d|||Guten Tag|||' "$to" "$i" >"$R/c/ZUMA/CMail/Ausgang/Brief_$((100000 + i))_x.ausg"
    done
  fi
  (cd "$R" && SENDWERK_CONFIG="$R/sendwerk.conf" /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
    "$senden" --quiet >"$work/out" 2>"$work/err") || true
  # GNU time puts "Command exited with non-zero status N" before the figures.
  read -r wall user sys peak < <(tail -n 1 "$work/time")
  local sent
  sent=$(($(find "$R/c/ZUMA/CMail" -name '*.result' | wc -l) - before))
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v o="$count" -v m="$mails" -v ok="$sent" 'BEGIN {
    printf "  %-44s %7.1f s wall   %6.1f mails/s   CPU %6.2f ms/order   peak %5.1f MiB   %d of %d mails accepted\n",
      n, w, m / w, 1000 * (u + s) / o, p / 1024, ok, m }'
  tail -n 3 "$work/err" | sed 's/^/    stderr: /' | grep -v '^    stderr: $' || true
}

echo "sendwerk-senden in the fast pace, its mails through one cmail session per run:"
user="buero@firma.test" password="geheim"
start_loopback_server "$user" "$password"
office 127.0.0.1 "$port" "$user" "$password" buero@firma.test "$work/certs/ca.pem"
run "loopback Python server, $orders single orders" kunde@example.org 0
run "loopback Python server, $((orders / 5)) lists of 5" kunde@example.org 1
stop_loopback_server

start_private_postfix_or_end "  private Postfix: left out, Postfix needs root"
office 127.0.0.1 "$smtp" buero@example.test geheim buero@example.test "$work/mta/certs/ca.pem"
run "private Postfix, $orders single orders" kunde@example.test 0
run "private Postfix, $((orders / 5)) lists of 5" kunde@example.test 1
