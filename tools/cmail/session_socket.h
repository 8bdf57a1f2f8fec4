// The sockets of cmail's session: the account's sockets, whose peer is named as asked
// (mailaccount/named_peer_socket.h), and which, once connected, tell ehlo_name.h the
// address literal of the connection's local end, which EHLO announces when the host has
// no full domain name. vmime's socket does not show its descriptor; the local end is the
// address the kernel picks for the peer the socket reached (a datagram socket connected
// to that peer names it without sending anything), the same choice the connection made.
#pragma once

#include <vmime/net/socket.hpp>

#include <string>

namespace sendwerk::cmail {

// The local address, in text form, from which this host reaches `peer` (numeric, IPv4 or
// IPv6); empty when it cannot be found.
std::string localAddressTowards(const std::string& peer, unsigned short port);

// vmime's sockets as the account's clients make them (mailaccount/named_peer_socket.h),
// telling ehlo_name.h the local end of each connection.
vmime::shared_ptr<vmime::net::socketFactory> sessionSockets(vmime::shared_ptr<vmime::net::socketFactory> inner);

}  // namespace sendwerk::cmail
