// A run that ends because the mail account cannot be used: the mail client could not
// reach the server, TLS was refused or not to be trusted, the login was refused, or the
// server refuses the account's sender address. No order is at fault, and every later one
// would fail the same way (each costing another refused login, which providers count
// towards locking the account). So the run ends as it ends when the client does not
// answer: the order in flight and all later ones stay in the outbox, unlogged, and go out
// by themselves with a later run once the account works again. The operator learns the
// cause from the outbox pane and the message dialog (on stderr in the headless command);
// no error report mail is sent, since it would go through the same account.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sendwerk {

struct Shared;
struct QueueContext;

// The cause, when a result file of the mail client marks its failure as the account's
// ("account_failure": true, the cause in "message"); nothing for any other result,
// including one that is no readable JSON.
std::optional<QString> accountFailureCause(const QByteArray& resultText);

// The text that names the cause: CR LF, "Ursache:", and what follows.
QString accountProblemText(const QString& cause);

// The end of the run: the closing report in the outbox pane and the message dialog.
void reportAccountFailure(Shared& shared, QueueContext& context, const QString& cause);

}  // namespace sendwerk
