// The envelope id each recipient's mail carries (cmail's "-envid:"), which the delivery
// reports of the receiving servers name again and which begins the mail's Message-ID,
// so a read report names it too: "sw-", the recipient's place in the list (0 for an
// order with one recipient), "-", and the outbox file name of the order. Letters,
// digits, "_" and "-" of the name stand as they are; every other byte of its UTF-8 form
// (the dot before "ausg" too) as "+" and two upper-case hex digits. So the id is xtext,
// fits a Message-ID and holds no dot: a Message-ID's first dot ends it.
//
// An order name that makes an id longer than the 100 characters a server takes gives
// none; its mail then goes out without one and its reports cannot be traced.
// Pure functions; any thread.
#pragma once

#include <QString>

#include <optional>

namespace sendwerk {

struct TracedRecipient {
    QString F;  // the order's outbox file name
    int n = 0;  // the place in its list; 0 for an order with one recipient
};

// Empty when the id would be too long.
QString envelopeIdFor(const QString& F, int n);

// What an envelope id names; nothing when it is no id of this program.
std::optional<TracedRecipient> tracedByEnvelopeId(const QString& envid);

// What the envelope id at the front of a Message-ID (angle brackets may be given or not)
// names; nothing when it begins with no id of this program.
std::optional<TracedRecipient> tracedByMessageId(const QString& messageId);

}  // namespace sendwerk
