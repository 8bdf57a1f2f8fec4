// The parameters of a delivery status request (RFC 3461) that travel as xtext: the
// envelope id (ENVID on MAIL FROM, returned in every report as Original-Envelope-Id) and
// the original recipient (ORCPT on RCPT TO, returned as Original-Recipient), which lets a
// report name the address as it was given even when the receiving side forwards it.
//
// xtext is printable ASCII without "+" and "=", any other byte as "+" and two upper-case
// hex digits. Pure functions; any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace sendwerk::cmail {

// RFC 3461 allows an envelope id of at most 100 characters.
inline constexpr qsizetype kLongestEnvelopeId = 100;

// Why `envid` cannot go out as it stands (not xtext, too long); empty when it can.
QString envelopeIdFault(const QString& envid);

// `bytes` as xtext.
QByteArray xtext(const QByteArray& bytes);

// An envelope id that may also begin the Message-ID: dot-separated words of letters,
// digits and the signs a Message-ID allows (RFC 5322 dot-atom), so a read report, which
// carries no envelope id, still names it.
bool fitsMessageId(const QString& envid);

}  // namespace sendwerk::cmail
