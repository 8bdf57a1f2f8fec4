// What became of the mail client that an earlier run started for a recipient before it
// was cut short (the order's journal has the recipient at "sending"): the client runs
// detached, so it may have finished its mail after the run was killed, or be finishing
// it now. Its result is taken as it stands when it wrote one; when it is still at work
// (its result reservation is held: platform/temporary_files.h) its result is waited
// for as for a client started now (5 and 15 seconds). When it neither answered nor
// works any more, nothing: the mail is then sent anew (at most this one recipient goes
// out twice). GUI thread.
#pragma once

#include <QString>

#include <optional>

#include "queue/mail_client.h"

namespace sendwerk {

struct Shared;
struct QueueContext;

std::optional<MailResult> earlierClientResult(Shared& shared, QueueContext& context, const QString& cMailAusName,
                                              const QString& cMailResName, const OrderMail& mail);

}  // namespace sendwerk
