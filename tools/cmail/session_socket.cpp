/*
 * Finds the local address this host would use towards a numeric peer. It also wraps a socket
 * factory so that each connection passes that address, as an address literal, to noteLocalEnd for
 * the EHLO name.
 */
#include "session_socket.h"

#include "ehlo_name.h"
#include "mailaccount/named_peer_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sendwerk::cmail {

std::string localAddressTowards(const std::string& peer, unsigned short port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only numeric hosts and ports are accepted, so a host name fails here and gives an empty
    // string; only the first result is used.
    if (getaddrinfo(peer.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
    std::string local;
    const int probe = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    // Connecting a datagram socket sends nothing; it only makes the kernel choose the route and
    // the local address, which getsockname then reads.
    if (probe >= 0 && ::connect(probe, found->ai_addr, found->ai_addrlen) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&own), &length) == 0) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where = own.ss_family == AF_INET6
                                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&own)->sin6_addr)
                                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&own)->sin_addr);
        if (inet_ntop(own.ss_family, where, text, sizeof text)) local = text;
    }
    if (probe >= 0) ::close(probe);
    freeaddrinfo(found);
    return local;
}

vmime::shared_ptr<vmime::net::socketFactory> sessionSockets(vmime::shared_ptr<vmime::net::socketFactory> inner) {
    return vmime::make_shared<mailaccount::NamedPeerSockets>(
        std::move(inner), [](const std::string& peerAddress, vmime::port_t port) {
            // Gets the peer's address and port; the local end found towards them goes through
            // addressLiteral before it is noted.
            noteLocalEnd(addressLiteral(localAddressTowards(peerAddress, port)));
        });
}

}  // namespace sendwerk::cmail
