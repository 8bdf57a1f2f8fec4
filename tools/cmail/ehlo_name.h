// The name cmail gives in EHLO (and HELO). Servers that insist on a full domain name
// (Postfix's reject_non_fqdn_helo_hostname) refuse a bare host name such as "vm", and
// they refuse it only at RCPT, where it reads as if the recipient were refused. So the
// name is the host name when it is a full domain name, and otherwise the address
// literal of the local end of the connection ("[192.0.2.7]", "[IPv6:2001:db8::7]"),
// which RFC 5321 (4.1.4) asks for when a client has no domain name.
//
// No DNS look-up: vmime's own platform handler asks DNS for the canonical name of this
// host, which costs a round trip on every send and, with a dead name server, seconds of
// the time budget.
//
// installEhloName() puts the choice into vmime, once, before the first SMTP session;
// the local end is learnt by the sockets of session_socket.h as they connect (one
// connection at a time per process).
#pragma once

#include <string>

namespace sendwerk::cmail {

// The host name (gethostname), or "localhost" when it has none.
std::string localHostName();

// Letters, digits and hyphens in two or more labels, not all digits at the end.
bool isFullDomainName(const std::string& name);

// `localLiteral`: the address literal of the local end; empty when it is not known.
std::string ehloName(const std::string& hostName, const std::string& localLiteral);

// The address literal of an IPv4 or IPv6 address in text form; empty for anything else.
std::string addressLiteral(const std::string& numericAddress);

void installEhloName();
// Called by the socket when it has connected.
void noteLocalEnd(const std::string& localLiteral);
// What EHLO says now.
std::string announcedName();

}  // namespace sendwerk::cmail
