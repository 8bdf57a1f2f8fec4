#!/usr/bin/env bash
# One mail with a real PDF attachment (an invoice of several pages, set by groff), sent
# alternately by cmail and by msmtp, RUNS times each, against two servers: the loopback
# SMTP server of the tests (Python, STARTTLS + AUTH + DSN) and, when run as root, the
# private Postfix of tests/mta (STARTTLS, Cyrus SASL, delivery into a Maildir).
# cmail is called as the dispatcher calls it (the password on its standard input); msmtp
# gets the very bytes cmail sent (taken from the loopback server's spool), so both carry
# the same message. Prints the median wall time of each and the ratio cmail / msmtp
# (goal: <= 1) per server.
# Usage: cmail_vs_msmtp.sh BUILD_DIR [RUNS]
set -euo pipefail
build="$(cd "${1:?usage: cmail_vs_msmtp.sh BUILD_DIR [RUNS]}" && pwd)"
runs="${2:-15}"
here="$(cd "$(dirname "$0")" && pwd)"
cmail="$build/tools/cmail/cmail"
[ -x "$cmail" ] || { echo "cmail_vs_msmtp: $cmail is not built" >&2; exit 1; }
command -v msmtp >/dev/null || { echo "cmail_vs_msmtp: msmtp is not installed" >&2; exit 1; }
command -v groff >/dev/null || { echo "cmail_vs_msmtp: groff is not installed (scripts/install-deps)" >&2; exit 1; }

bench_name=cmail_vs_msmtp
# shellcheck source=../lib/mail_servers.sh
. "$here/../lib/mail_servers.sh"

# The invoice: 40 pages of positions, as an office's program prints them.
mkdir -p "$work/office/ZUMA"
{
  printf '.TL\nRechnung 4711\n.PP\nSehr geehrte Frau M\\[:u]ller, anbei die Positionen.\n'
  for i in $(seq 1200); do printf '.PP\nPosition %d: Leistung nach Vereinbarung, %d,%02d EUR\n' "$i" $((i * 7)) $((i % 100)); done
} | groff -ms -Tpdf >"$work/office/ZUMA/Rechnung.pdf"
pdf_kb=$(( $(stat -c %s "$work/office/ZUMA/Rechnung.pdf") / 1024 ))

printf '[drives]\nC=%s\n[mail]\ncafile=%s\n' "$work/office" "$work/certs/ca.pem" >"$work/sendwerk.conf"
subject="$(printf -- '-subject:Rechnung f\xfcr M\xfcller \x80 100')"
body="$(printf -- '-body:Sehr geehrte Frau M\xfcller,\r\nanbei die Rechnung.')"
export SENDWERK_CONFIG="$work/sendwerk.conf"

# The server and the account both clients use; set before each comparison.
host=127.0.0.1 port="" user="" password="" from="" to=""
send_cmail() {
  printf '%s' "$password" | "$cmail" "-host:$user@$host:$port" -password-fd:0 -starttls "-to:$to" "-from:$from" \
    "-reply-to:$from" "$subject" "$body" '-a:C:\ZUMA\Rechnung.pdf' -dsn:SFD -mdn '-results:bench.result' 2>/dev/null
}
send_msmtp() {
  msmtp --file="$work/msmtprc" --account=bench --dsn-notify=success,failure,delay --dsn-return=headers \
    "$to" <"$work/message.eml"
}
write_msmtprc() {
  cat >"$work/msmtprc" <<RC
account bench
host $host
port $port
tls on
tls_starttls on
tls_trust_file $1
auth on
user $user
password $password
from $from
RC
  chmod 600 "$work/msmtprc"
}
now_ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Both clients RUNS times, one after the other; prints one line of figures under NAME.
compare() {
  local name="$1" cmail_times=() msmtp_times=() start
  send_cmail  # warm-up
  grep -q '"status": "accepted"' "$work/office/bench.result" ||
    { echo "cmail_vs_msmtp: cmail failed against $name" >&2; cat "$work/office/bench.result" >&2; exit 1; }
  send_msmtp  # warm-up
  for _ in $(seq "$runs"); do
    start=$(now_ns); send_cmail; cmail_times+=($(( ($(now_ns) - start) / 1000 )))
    start=$(now_ns); send_msmtp; msmtp_times+=($(( ($(now_ns) - start) / 1000 )))
  done
  awk -v n="$name" -v c="$(median "${cmail_times[@]}")" -v m="$(median "${msmtp_times[@]}")" 'BEGIN {
    printf "  %-24s cmail %7.1f ms   msmtp %7.1f ms   ratio cmail/msmtp %.2f\n", n, c / 1000, m / 1000, c / m }'
}

cd "$work/office"
echo "cmail vs msmtp: one mail with a ${pdf_kb} kB PDF (groff, 40 pages), STARTTLS + AUTH + DSN, $runs runs each (median)"

user="bench@firma.test" password="ben:ch@pw" from="buero@firma.test" to="kunde@example.test"
start_loopback_server "$user" "$password"
send_cmail  # the message msmtp will send
cp "$work/spool/0001.eml" "$work/message.eml"
write_msmtprc "$work/certs/ca.pem"
compare "loopback Python server"
stop_loopback_server

start_private_postfix_or_end "  private Postfix          left out: Postfix needs root"
port="$smtp" user="buero@example.test" password="geheim" from="buero@example.test" to="kunde@example.test"
printf '[drives]\nC=%s\n[mail]\ncafile=%s\n' "$work/office" "$work/mta/certs/ca.pem" >"$work/sendwerk.conf"
write_msmtprc "$work/mta/certs/ca.pem"
compare "private Postfix"
