// The mail account a client logs in with: user, password, server and port. The user may
// be empty (no login); the host is as the office wrote it and may hold umlauts
// (secure_login.h turns it into its ASCII form before connecting).
#pragma once

#include <QString>

namespace sendwerk::mailaccount {

struct ServerAccount {
    QString user;
    QString password;
    QString host;
    int port = 587;

    bool wantsAuth() const { return !user.isEmpty(); }
    QString address() const { return host + ':' + QString::number(port); }
};

}  // namespace sendwerk::mailaccount
