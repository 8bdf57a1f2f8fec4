#!/usr/bin/env bash
# A private Postfix and a private Dovecot in one folder, for tests, benchmarks and the demo.
# Nothing of the machine's own mail service is read, touched or needed: every file, queue,
# socket, log and mailbox lives below DIR, and both listen on loopback addresses only.
#
#   private_mta.sh configure DIR [options]  writes the whole setup into DIR (fresh free
#                                           ports, certificates, empty Maildirs)
#   private_mta.sh start DIR [options]      configure, start both in the background and
#                                           wait until they answer; prints DIR/ports
#   private_mta.sh stop DIR                 stops what start started
#
# Options (configure and start):
#   --account ADDRESS PASSWORD   a mailbox with an SMTP (SASL) and an IMAP login;
#                                repeatable; default buero@example.test and
#                                kunde@example.test, both with the password geheim.
#                                Every account's domain is served here, and only those.
#                                The name may hold umlauts (UTF-8, for SMTPUTF8 tests),
#                                the domain is ASCII (an IDN in its xn-- form).
#   --unknown-recipient refuse|bounce
#                                an unknown user of a served domain: 550 5.1.1 at RCPT
#                                (default), or accepted and bounced to the sender
#   --smtputf8 yes|no            SMTPUTF8 offered (default no)
#   --size-limit BYTES           message_size_limit, offered as SIZE (default 10240000)
#   --strict-helo                HELO/EHLO required, refused at RCPT unless a full
#                                domain name (504 5.5.2)
#
# What DIR holds:
#   DIR/ports                    smtp_host=127.0.0.1 smtp=N imap_host=127.0.0.2 imap=N
#                                imaps=N, one a line (shell syntax)
#   DIR/certs/ca.pem             the test CA that signed the servers' certificate
#   DIR/mail/DOMAIN/NAME/Maildir each account's Maildir: Postfix delivers, Dovecot reads
#   DIR/log/maillog, DIR/log/dovecot.log
#   DIR/postfix                  Postfix's config_directory, with queue/ and data/ inside
#   DIR/dovecot/dovecot.conf     Dovecot's configuration, run/ its base_dir
# Postfix runs as `/usr/lib/postfix/sbin/master -c DIR/postfix`, Dovecot as
# `dovecot -c DIR/dovecot/dovecot.conf` (-F for the foreground).
#
# Dovecot counts a connection whose two ends have the same address as secure and then
# takes a password in clear; on 127.0.0.2 the client's end is 127.0.0.1, so it asks for
# TLS as any server elsewhere would. The server certificate names both addresses.
#
# Needs root: Postfix's master and its delivery agent switch users (mail_owner postfix,
# the Maildirs belong to the account "mail"). A mail never leaves DIR: every other domain
# is refused at RCPT, and mail that would still go there (a bounce to an outside sender)
# fails on the spot.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage="usage: private_mta.sh configure|start|stop DIR [options]"
command="${1:?$usage}"
dir="${2:?$usage}"
shift 2
master=/usr/lib/postfix/sbin/master

fail() {
  echo "private_mta.sh: $*" >&2
  exit 1
}

# Three TCP ports that nothing listens on right now: one on 127.0.0.1 for Postfix, two
# on 127.0.0.2 for Dovecot.
free_ports() {
  /usr/bin/python3 -c 'import socket
held = []
for host in ("127.0.0.1", "127.0.0.2", "127.0.0.2"):
    held.append(socket.socket())
    held[-1].bind((host, 0))
print(" ".join(str(s.getsockname()[1]) for s in held))'
}

configure() {
  local accounts=() unknown=refuse smtputf8=no size_limit=10240000 strict_helo=no
  while [ $# -gt 0 ]; do
    case "$1" in
      --account)
        [ $# -ge 3 ] || fail "--account needs an address and a password"
        accounts+=("$2" "$3")
        shift 3
        ;;
      --unknown-recipient | --smtputf8 | --size-limit)
        [ $# -ge 2 ] || fail "$1 needs a value"
        case "$1" in
          --unknown-recipient) unknown="$2" ;;
          --smtputf8) smtputf8="$2" ;;
          *) size_limit="$2" ;;
        esac
        shift 2
        ;;
      --strict-helo) strict_helo=yes; shift ;;
      *) fail "unknown option $1" ;;
    esac
  done
  [ ${#accounts[@]} -gt 0 ] || accounts=(buero@example.test geheim kunde@example.test geheim)
  case "$unknown" in refuse | bounce) ;; *) fail "--unknown-recipient refuse|bounce, not '$unknown'" ;; esac
  case "$smtputf8" in yes | no) ;; *) fail "--smtputf8 yes|no, not '$smtputf8'" ;; esac
  [[ "$size_limit" =~ ^[0-9]+$ ]] || fail "--size-limit needs a number of bytes, not '$size_limit'"
  [ "$(id -u)" -eq 0 ] || fail "Postfix's master needs root (it switches to the users postfix and mail)"
  [ -x "$master" ] && command -v dovecot >/dev/null && command -v saslpasswd2 >/dev/null ||
    fail "Postfix, Dovecot or saslpasswd2 missing: run scripts/install-deps"

  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  # Both configurations take a path up to the first blank.
  [[ "$dir" != *[[:space:]]* ]] || fail "the folder's path must not contain blanks: '$dir'"
  if [ -s "$dir/postfix/queue/pid/master.pid" ] && ! "$master" -c "$dir/postfix" -t 2>/dev/null; then
    fail "a Postfix runs in $dir already: private_mta.sh stop $dir"
  fi
  # The servers' own users pass through every folder on the way to their part.
  chmod 755 "$dir"
  rm -rf "$dir/postfix" "$dir/dovecot" "$dir/log" "$dir/certs" "$dir/mail" "$dir/ports"
  mkdir -p "$dir/postfix/sasl" "$dir/dovecot/run" "$dir/dovecot/state" "$dir/log" "$dir/mail"
  "$here/../mailserver/make_cert.sh" "$dir/certs"

  local smtp imap imaps
  read -r smtp imap imaps < <(free_ports) || fail "found no free ports"
  local uid gid
  uid="$(id -u mail)"
  gid="$(id -g mail)"

  # The accounts: Postfix's mailbox table, the SASL database, Dovecot's passwd-file.
  local pf="$dir/postfix" dv="$dir/dovecot" domains="" i address name domain password digest
  : >"$pf/mailboxes"
  : >"$dv/users"
  for ((i = 0; i < ${#accounts[@]}; i += 2)); do
    address="${accounts[i]}"
    password="${accounts[i + 1]}"
    # The name may hold umlauts (a mailbox for SMTPUTF8); the domain is in ASCII (IDNA).
    [[ "$address" =~ ^[^@/:[:space:]]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$ ]] ||
      fail "an account's address must be name@domain.tld, not '$address'"
    [[ -n "$password" && "$password" != *$'\n'* ]] || fail "the password of $address is empty or has a line break"
    name="${address%@*}"
    domain="${address#*@}"
    [[ " $domains " == *" $domain "* ]] || domains="${domains:+$domains }$domain"
    printf '%s %s/%s/Maildir/\n' "$address" "$domain" "$name" >>"$pf/mailboxes"
    printf '%s' "$password" | saslpasswd2 -f "$pf/sasldb2" -c -p -u "$domain" "$name"
    # Stored as a digest, so that any character may stand in the password.
    digest="$(printf '%s' "$password" | openssl dgst -sha256 -binary | base64)"
    printf '%s:{SHA256}%s:%s:%s::%s\n' "$address" "$digest" "$uid" "$gid" "$dir/mail/$domain/$name" >>"$dv/users"
    mkdir -p "$dir/mail/$domain/$name/Maildir/"{cur,new,tmp}
  done
  chown -R mail:mail "$dir/mail"
  local first_domain="${domains%% *}"

  # --- Postfix ---------------------------------------------------------------------------
  local queue="$pf/queue"
  mkdir -p "$pf/data"
  chown postfix "$pf/data"
  chmod 700 "$pf/data"
  # smtpd reads the logins as the user postfix.
  chgrp postfix "$pf/sasldb2"
  chmod 640 "$pf/sasldb2"
  # The queue folders with the owners and modes of Postfix's own installer (postfix-files).
  local sub
  mkdir -p "$queue"
  for sub in active bounce corrupt defer deferred flush hold incoming private saved trace maildrop public pid; do
    mkdir -p "$queue/$sub"
    case "$sub" in
      pid) ;;
      maildrop) chown postfix:postdrop "$queue/$sub" && chmod 730 "$queue/$sub" ;;
      public) chown postfix:postdrop "$queue/$sub" && chmod 710 "$queue/$sub" ;;
      *) chown postfix "$queue/$sub" && chmod 700 "$queue/$sub" ;;
    esac
  done

  cat >"$pf/sasl/smtpd.conf" <<EOF
pwcheck_method: auxprop
auxprop_plugin: sasldb
sasldb_path: $pf/sasldb2
mech_list: PLAIN LOGIN
EOF

  local reject_unlisted=yes helo_required=no helo_restrictions=""
  [ "$unknown" = refuse ] || reject_unlisted=no
  if [ "$strict_helo" = yes ]; then
    helo_required=yes
    helo_restrictions=reject_non_fqdn_helo_hostname
  fi
  cat >"$pf/main.cf" <<EOF
# Written by private_mta.sh: a private instance for tests, on 127.0.0.1 only.
compatibility_level = 3.6
queue_directory = $queue
data_directory = $pf/data
mail_owner = postfix
setgid_group = postdrop
maillog_file = $dir/log/maillog
maillog_file_prefixes = $dir/log
maillog_file_permissions = 0644
myhostname = mail.$first_domain
mydomain = $first_domain
myorigin = \$myhostname
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.1/32
smtpd_banner = \$myhostname ESMTP
biff = no
alias_maps =
alias_database =
notify_classes =
# No name look-ups and no pauses: the tests wait for nothing but the mail.
smtpd_peername_lookup = no
smtpd_error_sleep_time = 0
in_flow_delay = 0

# Only the accounts' domains are served, into the Maildirs below $dir/mail.
mydestination =
local_recipient_maps =
local_transport = error:5.1.1 no local delivery on this test server
relay_domains =
relayhost =
default_transport = error:5.7.1 no mail leaves this test server
relay_transport = error:5.7.1 no mail leaves this test server
virtual_mailbox_domains = $domains
virtual_mailbox_base = $dir/mail
virtual_mailbox_maps = texthash:$pf/mailboxes
virtual_uid_maps = static:$uid
virtual_gid_maps = static:$gid
virtual_minimum_uid = $uid
smtpd_reject_unlisted_recipient = $reject_unlisted
smtpd_relay_restrictions = reject_unauth_destination
smtpd_recipient_restrictions =

# STARTTLS with the test CA's certificate; logins only inside TLS.
smtpd_tls_security_level = may
smtpd_tls_cert_file = $dir/certs/server.pem
smtpd_tls_key_file = $dir/certs/server.key
smtpd_tls_loglevel = 1
smtpd_tls_auth_only = yes
smtpd_sasl_auth_enable = yes
smtpd_sasl_type = cyrus
smtpd_sasl_path = smtpd
cyrus_sasl_config_path = $pf/sasl
smtpd_sasl_security_options = noanonymous

smtputf8_enable = $smtputf8
message_size_limit = $size_limit
smtpd_helo_required = $helo_required
smtpd_helo_restrictions = $helo_restrictions
EOF

  # Only what receiving, delivering into Maildirs and reporting need; no chroot.
  cat >"$pf/master.cf" <<EOF
# service  type  private unpriv chroot wakeup maxproc command
127.0.0.1:$smtp inet n - n - - smtpd
cleanup    unix  n - n - 0 cleanup
qmgr       unix  n - n 300 1 qmgr
tlsmgr     unix  - - n 1000? 1 tlsmgr
rewrite    unix  - - n - - trivial-rewrite
bounce     unix  - - n - 0 bounce
defer      unix  - - n - 0 bounce
trace      unix  - - n - 0 bounce
verify     unix  - - n - 1 verify
flush      unix  n - n 1000? 0 flush
proxymap   unix  - - n - - proxymap
proxywrite unix  - - n - 1 proxymap
showq      unix  n - n - - showq
error      unix  - - n - - error
retry      unix  - - n - - error
discard    unix  - - n - - discard
virtual    unix  - n n - - virtual
anvil      unix  - - n - 1 anvil
scache     unix  - - n - 1 scache
postlog    unix-dgram n - n - 1 postlogd
EOF

  # Postfix reads a configuration file that changed within the last second again and again
  # until it has cooled down (seconds at every start); these were written just now.
  touch -d '-1 minute' "$pf/main.cf" "$pf/master.cf" "$pf/mailboxes"

  # --- Dovecot ---------------------------------------------------------------------------
  cat >"$dv/dovecot.conf" <<EOF
# Written by private_mta.sh: a private instance for tests, on 127.0.0.2 only.
base_dir = $dv/run
state_dir = $dv/state
log_path = $dir/log/dovecot.log
protocols = imap
listen = 127.0.0.2
first_valid_uid = $uid
last_valid_uid = $uid
# A wrong password is answered at once, not after the usual pause.
auth_failure_delay = 0

ssl = required
disable_plaintext_auth = yes
ssl_cert = <$dir/certs/server.pem
ssl_key = <$dir/certs/server.key
ssl_dh = </usr/share/dovecot/dh.pem
auth_mechanisms = plain login

mail_location = maildir:$dir/mail/%d/%n/Maildir
passdb {
  driver = passwd-file
  args = scheme=SHA256 $dv/users
}
userdb {
  driver = passwd-file
  args = $dv/users
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.2
    port = $imap
  }
  inet_listener imaps {
    address = 127.0.0.2
    port = $imaps
    ssl = yes
  }
}
EOF

  printf 'smtp_host=127.0.0.1\nsmtp=%s\nimap_host=127.0.0.2\nimap=%s\nimaps=%s\n' "$smtp" "$imap" "$imaps" \
    >"$dir/ports"
}

# Waits (bounded) until a socket listens on HOST:PORT while process PID lives. It looks
# in the kernel's table rather than knocking: a knock would stand in the log as a client.
await_port() {
  local pid="$3" wanted _ a b c d
  IFS=. read -r a b c d <<<"$1"
  wanted="$(printf '%02X%02X%02X%02X:%04X' "$d" "$c" "$b" "$a" "$2")"
  for _ in $(seq 200); do
    awk -v wanted="$wanted" '$2 == wanted && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

start() {
  configure "$@"
  # shellcheck source=/dev/null
  . "$dir/ports"
  # master stays in the foreground of its own session; `master -w` would take seconds.
  "$master" -c "$dir/postfix" </dev/null >/dev/null 2>&1 &
  await_port "$smtp_host" "$smtp" $! || {
    stop
    fail "Postfix does not listen on $smtp_host:$smtp: $(tail -n 20 "$dir/log/maillog" 2>/dev/null)"
  }
  dovecot -F -c "$dir/dovecot/dovecot.conf" </dev/null >>"$dir/log/dovecot.log" 2>&1 &
  await_port "$imap_host" "$imap" $! && await_port "$imap_host" "$imaps" $! || {
    stop
    fail "Dovecot does not listen on $imap_host:$imap and :$imaps: $(tail -n 20 "$dir/log/dovecot.log")"
  }
  cat "$dir/ports"
}

# Signals PID to end and waits (bounded) until it has. An ended server whose parent (the
# shell of start) is gone may stay a zombie until init collects it: that counts as ended.
end_process() {
  local pid="$1" _
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    [ -e "/proc/$pid" ] || return 0
    [ "$(sed 's/.*) //' "/proc/$pid/stat" | cut -d ' ' -f 1)" != Z ] || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
}

stop() {
  [ -d "$dir" ] || fail "no folder $dir"
  dir="$(cd "$dir" && pwd)"
  local pid_file="$dir/postfix/queue/pid/master.pid"
  if [ -s "$pid_file" ] && ! "$master" -c "$dir/postfix" -t 2>/dev/null; then
    end_process "$(sed 1q "$pid_file" | tr -d ' ')"
  fi
  pid_file="$dir/dovecot/run/master.pid"
  [ -s "$pid_file" ] && end_process "$(cat "$pid_file")"
  return 0
}

case "$command" in
  configure) configure "$@" ;;
  start) start "$@" ;;
  stop) stop ;;
  *) fail "$usage" ;;
esac
