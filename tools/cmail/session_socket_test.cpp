/*
 * Checks three things about the session's sockets: they report the host name they were asked to
 * connect to rather than the inner socket's own answer, they pass the peer address through, and
 * they note the local end for EHLO. It also checks localAddressTowards on loopback and on a name.
 * ReverseLookingSocket and its factory implement vmime's socket without any network traffic,
 * returning a fixed peer name and a loopback address.
 */
#include "session_socket.h"

#include "ehlo_name.h"

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

// A socket that connects nowhere and answers its peer's name by reverse look-up, as
// vmime's does; only what the session socket asks of it is real.
class ReverseLookingSocket : public vmime::net::socket {
public:
    void connect(const vmime::string&, const vmime::port_t) override { connected_ = true; }
    void disconnect() override { connected_ = false; }
    bool isConnected() const override { return connected_; }
    bool waitForRead(const int) override { return false; }
    bool waitForWrite(const int) override { return false; }
    void receive(vmime::string&) override {}
    size_t receiveRaw(vmime::byte_t*, const size_t) override { return 0; }
    void send(const vmime::string&) override {}
    void send(const char*) override {}
    void sendRaw(const vmime::byte_t*, const size_t) override {}
    size_t sendRawNonBlocking(const vmime::byte_t*, const size_t) override { return 0; }
    size_t getBlockSize() const override { return 4096; }
    unsigned int getStatus() const override { return 0; }
    // A name unlike the one connected to, so the test can tell the wrapper's answer from the inner
    // socket's.
    const vmime::string getPeerName() const override { return "reverse.attacker.example"; }
    const vmime::string getPeerAddress() const override { return "127.0.0.1"; }
    vmime::shared_ptr<vmime::net::timeoutHandler> getTimeoutHandler() override { return nullptr; }
    void setTracer(vmime::shared_ptr<vmime::net::tracer>) override {}
    vmime::shared_ptr<vmime::net::tracer> getTracer() override { return nullptr; }

private:
    bool connected_ = false;
};

class ReverseLookingSockets : public vmime::net::socketFactory {
public:
    vmime::shared_ptr<vmime::net::socket> create() override { return vmime::make_shared<ReverseLookingSocket>(); }
    // The call with a timeout handler, which the test makes with nullptr, ends in the same socket.
    vmime::shared_ptr<vmime::net::socket> create(vmime::shared_ptr<vmime::net::timeoutHandler>) override {
        return create();
    }
};

// The certificate is checked against getPeerName(): the name from the connection data,
// not the one a reverse look-up of the address gives.
TEST(SessionSocket, ItsPeerIsTheNameItWasAskedForAndItLearnsItsLocalEnd) {
    const auto sockets = sessionSockets(vmime::make_shared<ReverseLookingSockets>());
    const auto socket = sockets->create(nullptr);
    socket->connect("mail.xn--mller-bau-q9a.example", 587);
    EXPECT_EQ(socket->getPeerName(), "mail.xn--mller-bau-q9a.example");
    EXPECT_EQ(socket->getPeerAddress(), "127.0.0.1");
    EXPECT_TRUE(socket->isConnected());
    EXPECT_EQ(announcedName(), isFullDomainName(localHostName()) ? localHostName() : std::string("[127.0.0.1]"));
}

TEST(SessionSocket, TheLocalEndTowardsAPeer) {
    EXPECT_EQ(localAddressTowards("127.0.0.1", 25), "127.0.0.1");
    EXPECT_EQ(localAddressTowards("127.0.0.2", 25), "127.0.0.1");
    // Not numeric, so the look-up refuses it and the result is empty.
    EXPECT_EQ(localAddressTowards("kein.name", 25), "");
}

}  // namespace
}  // namespace sendwerk::cmail
