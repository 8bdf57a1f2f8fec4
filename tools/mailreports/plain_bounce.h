// Bounces that are no multipart/report, read from their text: Exim's ("A message that
// you sent could not be delivered ... The following address(es) failed:", the addresses
// indented beneath, the server's words beneath each, and X-Failed-Recipients in the
// header) and qmail's ("Hi. This is the qmail-send program ...", each address as
// "<address>:" with the server's words beneath). Each names a copy of the returned mail
// below a line of its own, whose Message-ID is taken. A recipient's status is the enhanced
// code the server's words hold (550 5.1.1 ...), else 5.0.0 for a permanent failure and
// 4.0.0 for a delay. Pure; never throws.
#pragma once

#include "mailreports/field_groups.h"
#include "mailreports/found_report.h"

#include <QString>

#include <optional>

namespace sendwerk::mailreports {

// `header` is the mail's header, `text` its first text part, decoded.
std::optional<FoundReport> parsePlainBounce(const FieldGroup& header, const QString& text);

}  // namespace sendwerk::mailreports
