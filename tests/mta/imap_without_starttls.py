#!/usr/bin/python3
"""An IMAP server that offers no STARTTLS and would take a login in clear, for the test
that a client never sends one. Listens on 127.0.0.1 on a free port, prints the port on
stdout, answers CAPABILITY (IMAP4rev1 AUTH=PLAIN, no STARTTLS, no LOGINDISABLED) and
STARTTLS as an unknown command, takes
LOGIN and AUTHENTICATE as a careless server would, and writes every line it receives
into LOG. Serves one connection after another until it is killed.

Usage: imap_without_starttls.py LOG
"""
import socket
import sys

log = open(sys.argv[1], 'ab', buffering=0)
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(4)
print(server.getsockname()[1], flush=True)

while True:
    connection, _ = server.accept()
    stream = connection.makefile('rwb', buffering=0)
    stream.write(b'* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n')
    for line in stream:
        log.write(line)
        words = line.split()
        if len(words) < 2:
            break
        tag, command = words[0], words[1].upper()
        if command == b'CAPABILITY':
            stream.write(b'* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n' + tag + b' OK done\r\n')
        elif command == b'AUTHENTICATE' and len(words) == 3:
            stream.write(b'+ \r\n')
            log.write(stream.readline())
            stream.write(tag + b' OK logged in\r\n')
        elif command == b'STARTTLS':
            stream.write(tag + b' BAD unknown command\r\n')
        elif command == b'LOGOUT':
            stream.write(b'* BYE\r\n' + tag + b' OK bye\r\n')
            break
        else:
            stream.write(tag + b' OK done\r\n')
    connection.close()
