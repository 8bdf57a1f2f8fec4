#include "session_socket.h"

#include "ehlo_name.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sendwerk::cmail {

namespace {

class SessionSocket : public vmime::net::socket {
public:
    explicit SessionSocket(vmime::shared_ptr<vmime::net::socket> inner) : inner_(std::move(inner)) {}

    void connect(const vmime::string& address, const vmime::port_t port) override {
        inner_->connect(address, port);
        askedFor_ = address;
        noteLocalEnd(addressLiteral(localAddressTowards(inner_->getPeerAddress(), port)));
    }

    void disconnect() override { inner_->disconnect(); }
    bool isConnected() const override { return inner_->isConnected(); }
    bool waitForRead(const int msecs) override { return inner_->waitForRead(msecs); }
    bool waitForWrite(const int msecs) override { return inner_->waitForWrite(msecs); }
    void receive(vmime::string& buffer) override { inner_->receive(buffer); }
    size_t receiveRaw(vmime::byte_t* buffer, const size_t count) override { return inner_->receiveRaw(buffer, count); }
    void send(const vmime::string& buffer) override { inner_->send(buffer); }
    void send(const char* str) override { inner_->send(str); }
    void sendRaw(const vmime::byte_t* buffer, const size_t count) override { inner_->sendRaw(buffer, count); }
    size_t sendRawNonBlocking(const vmime::byte_t* buffer, const size_t count) override {
        return inner_->sendRawNonBlocking(buffer, count);
    }
    size_t getBlockSize() const override { return inner_->getBlockSize(); }
    unsigned int getStatus() const override { return inner_->getStatus(); }
    const vmime::string getPeerName() const override { return askedFor_; }
    const vmime::string getPeerAddress() const override { return inner_->getPeerAddress(); }
    vmime::shared_ptr<vmime::net::timeoutHandler> getTimeoutHandler() override { return inner_->getTimeoutHandler(); }
    void setTracer(vmime::shared_ptr<vmime::net::tracer> tracer) override { inner_->setTracer(tracer); }
    vmime::shared_ptr<vmime::net::tracer> getTracer() override { return inner_->getTracer(); }

private:
    vmime::shared_ptr<vmime::net::socket> inner_;
    vmime::string askedFor_;
};

}  // namespace

std::string localAddressTowards(const std::string& peer, unsigned short port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(peer.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
    std::string local;
    const int probe = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_storage own{};
    socklen_t length = sizeof own;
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

vmime::shared_ptr<vmime::net::socket> SessionSockets::create() {
    return vmime::make_shared<SessionSocket>(inner_->create());
}

vmime::shared_ptr<vmime::net::socket> SessionSockets::create(vmime::shared_ptr<vmime::net::timeoutHandler> th) {
    return vmime::make_shared<SessionSocket>(inner_->create(th));
}

}  // namespace sendwerk::cmail
