// vmime's sockets whose peer's name is the name they were asked to connect to. vmime
// 0.9.2 checks the server's certificate against getPeerName(), which its own socket
// answers with a reverse DNS look-up of the peer's address: the certificate would be
// checked against a name the server's owner (or whoever answers that look-up) chooses,
// not the one in the connection data, and a dead name server would cost seconds. Every
// client of the account (cmail's SMTP session, the reader of the mailbox) connects
// through these. Everything else is vmime's own socket, unchanged (STARTTLS wraps this
// one as it would wrap vmime's).
//
// `connected`, when given, is told the peer's address and port after each connect.
#pragma once

#include <vmime/net/socket.hpp>

#include <functional>
#include <string>

namespace sendwerk::mailaccount {

class NamedPeerSockets : public vmime::net::socketFactory {
public:
    using Connected = std::function<void(const std::string& peerAddress, vmime::port_t port)>;

    explicit NamedPeerSockets(vmime::shared_ptr<vmime::net::socketFactory> inner, Connected connected = {})
        : inner_(std::move(inner)), connected_(std::move(connected)) {}
    vmime::shared_ptr<vmime::net::socket> create() override;
    vmime::shared_ptr<vmime::net::socket> create(vmime::shared_ptr<vmime::net::timeoutHandler> th) override;

private:
    vmime::shared_ptr<vmime::net::socketFactory> inner_;
    Connected connected_;
};

}  // namespace sendwerk::mailaccount
