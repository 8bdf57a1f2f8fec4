// Domain names as the office writes them ("müller-bau.de", "Straße.example") in the
// ASCII form that DNS, SMTP and certificates use ("xn--mller-bau-q9a.de"): IDNA 2008
// with the mapping of UTS #46 (non-transitional, so "ß" stays "ß" and is not turned into
// "ss"), through libidn2.
//
// Guarantees: a name that is plain ASCII already is returned unchanged (its checks are
// the server's affair, as before); any other either converts or is refused with a
// German cause that names it. Never throws; thread-safe.
#pragma once

#include "platform/result.h"

#include <QString>

namespace sendwerk::mailaccount {

Result<QString> asciiDomain(const QString& domain);

bool isAscii(const QString& text);

}  // namespace sendwerk::mailaccount
