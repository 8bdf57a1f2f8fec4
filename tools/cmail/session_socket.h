// vmime's sockets with two changes:
// - Their peer's name is the name they were asked to connect to. vmime 0.9.2 checks the
//   server's certificate against getPeerName(), which its socket answers with a reverse
//   DNS look-up of the peer's address: the certificate would be checked against a name
//   the server's owner (or whoever answers that look-up) chooses, not the one in the
//   connection data, and a dead name server would cost seconds of the time budget.
// - Once connected, they tell ehlo_name.h the address literal of the connection's local
//   end, which EHLO announces when the host has no full domain name. vmime's socket does
//   not show its descriptor; the local end is the address the kernel picks for the peer
//   the socket reached (a datagram socket connected to that peer names it without
//   sending anything), the same choice the connection made.
// Everything else is vmime's own socket, unchanged (STARTTLS wraps this one as it would
// wrap vmime's).
#pragma once

#include <vmime/net/socket.hpp>

#include <string>

namespace sendwerk::cmail {

// The local address, in text form, from which this host reaches `peer` (numeric, IPv4 or
// IPv6); empty when it cannot be found.
std::string localAddressTowards(const std::string& peer, unsigned short port);

class SessionSockets : public vmime::net::socketFactory {
public:
    explicit SessionSockets(vmime::shared_ptr<vmime::net::socketFactory> inner) : inner_(std::move(inner)) {}
    vmime::shared_ptr<vmime::net::socket> create() override;
    vmime::shared_ptr<vmime::net::socket> create(vmime::shared_ptr<vmime::net::timeoutHandler> th) override;

private:
    vmime::shared_ptr<vmime::net::socketFactory> inner_;
};

}  // namespace sendwerk::cmail
