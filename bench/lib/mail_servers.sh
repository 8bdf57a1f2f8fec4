# The mail servers of the shell benchmarks, sourced after `set -euo pipefail` with
# $bench_name set: a work folder ($work) with the tests' certificates in $work/certs,
# removed at the end together with whatever server still runs; the loopback SMTP server
# of the tests (Python, STARTTLS + AUTH) and, as root, the private Postfix of tests/mta.
mail_servers_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
private_mta="$mail_servers_root/tests/mta/private_mta.sh"

work="$(mktemp -d)"
chmod 755 "$work"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -d "$work/mta" ] && "$private_mta" stop "$work/mta" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$mail_servers_root/tests/mailserver/make_cert.sh" "$work/certs" >/dev/null

# Starts the loopback server for USER PASSWORD (mails into $work/spool) and sets $port.
start_loopback_server() {
  /usr/bin/python3 "$mail_servers_root/tests/mailserver/smtp_server.py" --spool "$work/spool" \
    --ready-file "$work/ready" --cert "$work/certs/server.pem" --key "$work/certs/server.key" \
    --user "$1" --password "$2" 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
  [ -s "$work/ready" ] || { echo "$bench_name: server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
  port="$(cat "$work/ready")"
}

stop_loopback_server() {
  kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# Starts the private Postfix and sets $smtp (its port; the user buero@example.test with
# the password "geheim", the CA in $work/mta/certs/ca.pem). Without root it says so in
# LINE and ends the benchmark: Postfix needs root.
start_private_postfix_or_end() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1"
    exit 0
  fi
  "$private_mta" start "$work/mta" >/dev/null
  # shellcheck source=/dev/null
  . "$work/mta/ports"
}
