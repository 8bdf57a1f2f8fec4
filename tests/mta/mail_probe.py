#!/usr/bin/python3
"""What a plain client sees of the private Postfix or Dovecot; one JSON object on stdout.

  mail_probe.py smtp HOST PORT CAFILE HELO LOGIN PASSWORD FROM TO
      {"clear": EHLO keywords before STARTTLS, "tls": after it, "auth": [code, text],
       "rcpt": [code, text] (after MAIL FROM; only when the login succeeded)}
      Nothing is sent: the session ends with RSET and QUIT.
  mail_probe.py imap HOST PORT starttls|imaps|clear CAFILE LOGIN PASSWORD
      {"capabilities": before the login, "login": "OK" or the server's refusal,
       "subjects": the Subject of every message in INBOX, oldest first}

The certificate is checked against CAFILE and the host. Exit status 1 when the server
cannot be reached or TLS fails.
"""
import email
import imaplib
import json
import smtplib
import ssl
import sys


def keywords(client):
    # smtplib keeps the parameters of AUTH with a leading blank.
    return sorted(" ".join(f"{name.upper()} {value}".split()) for name, value in client.esmtp_features.items())


def reply(code, text):
    return [code, text.decode("utf-8", "replace") if isinstance(text, bytes) else str(text)]


def smtp(host, port, cafile, helo, login, password, sender, recipient):
    found = {}
    with smtplib.SMTP(host, int(port), local_hostname=helo, timeout=20) as client:
        client.ehlo()
        found["clear"] = keywords(client)
        client.starttls(context=ssl.create_default_context(cafile=cafile))
        client.ehlo()
        found["tls"] = keywords(client)
        try:
            found["auth"] = reply(*client.login(login, password))
        except smtplib.SMTPAuthenticationError as refused:
            found["auth"] = reply(refused.smtp_code, refused.smtp_error)
            return found
        client.mail(sender)
        found["rcpt"] = reply(*client.rcpt(recipient))
        client.rset()
    return found


def imap(host, port, mode, cafile, login, password):
    context = ssl.create_default_context(cafile=cafile)
    if mode == "imaps":
        client = imaplib.IMAP4_SSL(host, int(port), ssl_context=context, timeout=20)
    else:
        client = imaplib.IMAP4(host, int(port), timeout=20)
        if mode == "starttls":
            client.starttls(ssl_context=context)
    found = {"capabilities": sorted(client.capabilities), "subjects": []}
    try:
        client.login(login, password)
        found["login"] = "OK"
    except imaplib.IMAP4.error as refused:
        text = refused.args[0] if refused.args else ""
        found["login"] = text.decode("utf-8", "replace") if isinstance(text, bytes) else str(text)
        return found
    client.select("INBOX", readonly=True)
    _, numbers = client.search(None, "ALL")
    for number in numbers[0].split():
        _, parts = client.fetch(number, "(BODY.PEEK[HEADER.FIELDS (SUBJECT)])")
        found["subjects"].append(str(email.message_from_bytes(parts[0][1]).get("Subject", "")))
    client.logout()
    return found


def main(argv):
    probes = {"smtp": (smtp, 8), "imap": (imap, 6)}
    if len(argv) < 2 or argv[1] not in probes or len(argv) != 2 + probes[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    probe, _ = probes[argv[1]]
    try:
        found = probe(*argv[2:])
    except (OSError, smtplib.SMTPException, imaplib.IMAP4.error) as failure:
        print(f"mail_probe.py: {failure}", file=sys.stderr)
        return 1
    print(json.dumps(found))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
