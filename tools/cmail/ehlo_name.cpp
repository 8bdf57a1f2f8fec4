/*
 * Chooses the name vmime announces in EHLO without a DNS look-up. installEhloName() gives vmime a
 * platform handler whose host name is announcedName(). That name is computed on each call from
 * gethostname() and the local address literal that noteLocalEnd() last stored. The stored literal
 * is shared between the writer and vmime's reads and is guarded by a mutex. Until noteLocalEnd()
 * has stored a literal, the host name goes out as it is.
 */
#include "ehlo_name.h"

#include <vmime/platform.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>

#include <arpa/inet.h>
#include <unistd.h>

#include <cctype>
#include <mutex>

namespace sendwerk::cmail {

namespace {

std::mutex localEndLock;
std::string localEnd;

class AnnouncingHandler : public vmime::platforms::posix::posixHandler {
public:
    // Asked by vmime for every session, so a new local end takes effect on the next EHLO.
    const vmime::string getHostName() const override { return announcedName(); }
};

bool isLabel(const std::string& label) {
    // A label has 1 to 63 characters, made of letters, digits and hyphens, with no hyphen at
    // either end. An empty label, as after the trailing dot of "buero.", fails.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

}  // namespace

std::string localHostName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps the last byte zero, so the name is terminated
    // even if gethostname() truncates it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

bool isFullDomainName(const std::string& name) {
    if (name.size() > 253) return false;
    size_t labels = 0;
    size_t start = 0;
    std::string last;
    for (;;) {
        const size_t dot = name.find('.', start);
        last = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!isLabel(last)) return false;
        ++labels;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    const bool numeric = last.find_first_not_of("0123456789") == std::string::npos;
    return labels >= 2 && !numeric;
}

std::string addressLiteral(const std::string& numericAddress) {
    unsigned char bytes[16];
    // The buffer is large enough for the 16 bytes of IPv6. Only the return value of inet_pton()
    // matters; the literal is built from the text as given.
    if (inet_pton(AF_INET, numericAddress.c_str(), bytes) == 1) return '[' + numericAddress + ']';
    if (inet_pton(AF_INET6, numericAddress.c_str(), bytes) == 1) return "[IPv6:" + numericAddress + ']';
    return {};
}

std::string ehloName(const std::string& hostName, const std::string& localLiteral) {
    // A full domain name wins even when a literal is known. With no literal yet, even a bare name
    // like "vm" goes out.
    if (isFullDomainName(hostName) || localLiteral.empty()) return hostName;
    return localLiteral;
}

void installEhloName() { vmime::platform::setHandler<AnnouncingHandler>(); }

void noteLocalEnd(const std::string& localLiteral) {
    std::lock_guard lock(localEndLock);
    localEnd = localLiteral;
}

std::string announcedName() {
    std::lock_guard lock(localEndLock);
    return ehloName(localHostName(), localEnd);
}

}  // namespace sendwerk::cmail
