/*
 * Wraps each socket the inner factory creates in a NamedPeerSocket. The wrapper passes every call
 * through, except that getPeerName answers with the name connect() was given, not with anything
 * the inner socket looks up. Each wrapped socket holds its own copy of the factory's `connected`
 * callback and calls it after a successful connect.
 */
#include "mailaccount/named_peer_socket.h"

namespace sendwerk::mailaccount {

namespace {

// Only askedFor_ is its own state; everything else lives in the shared inner socket.
class NamedPeerSocket : public vmime::net::socket {
public:
    NamedPeerSocket(vmime::shared_ptr<vmime::net::socket> inner, const NamedPeerSockets::Connected& connected)
        : inner_(std::move(inner)), connected_(connected) {}

    void connect(const vmime::string& address, const vmime::port_t port) override {
        // Because the inner socket connects first, a throwing connect neither records the name nor
        // calls the callback.
        inner_->connect(address, port);
        askedFor_ = address;
        if (connected_) connected_(inner_->getPeerAddress(), port);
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
    // This is empty until connect() has succeeded.
    const vmime::string getPeerName() const override { return askedFor_; }
    const vmime::string getPeerAddress() const override { return inner_->getPeerAddress(); }
    vmime::shared_ptr<vmime::net::timeoutHandler> getTimeoutHandler() override { return inner_->getTimeoutHandler(); }
    void setTracer(vmime::shared_ptr<vmime::net::tracer> tracer) override { inner_->setTracer(tracer); }
    vmime::shared_ptr<vmime::net::tracer> getTracer() override { return inner_->getTracer(); }

private:
    vmime::shared_ptr<vmime::net::socket> inner_;
    NamedPeerSockets::Connected connected_;
    vmime::string askedFor_;
};

}  // namespace

vmime::shared_ptr<vmime::net::socket> NamedPeerSockets::create() {
    return vmime::make_shared<NamedPeerSocket>(inner_->create(), connected_);
}

vmime::shared_ptr<vmime::net::socket> NamedPeerSockets::create(vmime::shared_ptr<vmime::net::timeoutHandler> th) {
    return vmime::make_shared<NamedPeerSocket>(inner_->create(th), connected_);
}

}  // namespace sendwerk::mailaccount
