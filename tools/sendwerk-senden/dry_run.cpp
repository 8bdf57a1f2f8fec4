/*
 * Walks the outbox as a send run would, without its effects. dryRun builds a DryRun, whose
 * constructor reads the whitelist and the connection data and locates the mail client once. run()
 * prints a heading with warnings for a missing client, whitelist or connection data, then hands
 * each order file to order(). order() reads and parses the order, splits a list's recipients and
 * checks each one. For a recipient that would be sent, and only while connection data exist, it
 * appends the client call as shownCall renders it.
 */
#include "dry_run.h"

#include <QRegularExpression>

#include "order_count.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "queue/connection_data.h"
#include "queue/folders.h"
#include "queue/mail_client.h"
#include "queue/order_file.h"
#include "queue/order_names.h"
#include "queue/queue_context.h"
#include "queue/recipient_check.h"
#include "queue/whitelist.h"

namespace sendwerk::senden {

namespace {

// Line breaks are first made visible, so the result stays on one line. An argument made only of
// the listed plain characters, backslash included, is returned bare. Any other argument is wrapped
// in single quotes, each inner quote written as '\'', so it's becomes 'it'\''s'.
QString shellQuoted(QString argument) {
    argument.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9@%+=:,./_\\\\-]+$"));
    if (plain.match(argument).hasMatch()) return argument;
    return QLatin1Char('\'') + argument.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// What the client finds on its standard input; the password itself is not shown.
const QString kPasswordInput = QStringLiteral(" < (Passwort aus CMail\\Verbindung.dat)");

QString verdictText(const RecipientResult& check, const QByteArray& written) {
    // The address after the arrow appears only when the check returned one that differs from what
    // the order wrote; Quarantine and NoLookUp never show it.
    const QString resolved = check.address != written ? QStringLiteral(" → ") + decode1252(check.address) : QString();
    switch (check.verdict) {
    case Verdict::Send: return resolved + QStringLiteral(": wird gesendet");
    case Verdict::Quarantine: return QStringLiteral(": Quarantäne (nicht auf der Whitelist)");
    case Verdict::NoAddress: return resolved + QStringLiteral(": ohne Adresse (kein \"@\"), bleibt im Ausgang");
    case Verdict::NoLookUp: return QStringLiteral(": bleibt im Ausgang (") + check.cause + ')';
    }
    return {};
}

// The mail client as the run would start it: the native program found for
// "CMail\cmail.exe", or else the file to provide, "CMail/cmail" below the data root.
struct MailClientFile {
    QString path;
    bool found = false;
};

MailClientFile mailClientFile(const QString& cDatver, const FileSystem& files, const ProgramFinder& findProgram) {
    // A non-empty command from the finder counts as found, and its first element is shown.
    // Otherwise the path shown is the native form of "CMail\cmail" below cDatver, or that DOS form
    // itself when files.native gives an empty string.
    const QStringList command = findProgram(mailProgram(cDatver));
    if (!command.isEmpty()) return {command.first(), true};
    const QString wanted = cDatver + QStringLiteral("CMail\\cmail");
    const QString native = files.native(wanted);
    return {native.isEmpty() ? wanted : native, false};
}

class DryRun {
public:
    DryRun(const QString& cDatver, QueueContext& context, const ProgramFinder& findProgram)
        : cDatver_(cDatver),
          context_(context),
          whitelist_(Whitelist::read(cDatver, context.files)),
          connection_(readConnectionData(cDatver, context.files)),
          client_(mailClientFile(cDatver, context.files, findProgram)) {}

    QString run() {
        const QStringList orders = context_.files.list(orderPattern(cDatver_, Folder::Outbox));
        QString text =
            QStringLiteral("Probelauf: %1 im Ausgang; es wird nichts gesendet, verschoben oder geschrieben.\n")
                .arg(orderCount(orders.size()));
        if (client_.found)
            text += QStringLiteral("Mail-Programm: %1\n").arg(client_.path);
        else
            text += QStringLiteral(
                        "ACHTUNG: das Mail-Programm fehlt: legen Sie %1 an (zum Beispiel als Verknüpfung auf "
                        "/usr/bin/cmail); eine Sende-Runde bräche beim ersten Auftrag ab.\n")
                        .arg(client_.path);
        if (whitelist_.missing())
            text += QStringLiteral("ACHTUNG: %1 fehlt, jeder Empfänger käme in die Quarantäne.\n")
                        .arg(Whitelist::path(cDatver_));
        if (!connection_.data)
            text += QStringLiteral("ACHTUNG: %1; eine Sende-Runde sendete nichts.\n").arg(connection_.shortfall());
        // Warnings come before the order lines, and orders are still checked when connection data
        // are missing; only the calls are left out then.
        for (const QString& F : orders) text += order(F);
        return text;
    }

private:
    QString order(const QString& F) {
        QString text = F + QLatin1Char('\n');
        const std::optional<OrderNames> names = deriveOrderNames(cDatver_, F);
        // An unusable name, an unreadable file or an empty file ends this order's report with one
        // line and no recipient checks.
        if (!names) return text + QStringLiteral("  Dateiname unbrauchbar, bleibt im Ausgang\n");
        const Result<QByteArray> content = context_.files.read(names->cMailAusName);
        if (!content) return text + QStringLiteral("  nicht lesbar (%1), bleibt im Ausgang\n").arg(content.cause());
        if (content->isEmpty()) return text + QStringLiteral("  Datei ohne Inhalt, bleibt im Ausgang\n");
        const MailOrder mail = parseOrder(*content);
        // A list order's field is split into single recipients; any other order's field is checked
        // as one recipient.
        const QList<QByteArray> recipients =
            mail.isList() ? splitRecipients(mail.recipientField) : QList<QByteArray>{mail.recipientField};
        for (int i = 0; i < recipients.size(); ++i) {
            const QByteArray& written = recipients[i];
            const RecipientResult check = checkRecipient(written, names->cAuftrag, mail.isList(), whitelist_,
                                                         context_.areas, context_.orderTableFolder);
            text += QStringLiteral("  ") + decode1252(written) + verdictText(check, written) + QLatin1Char('\n');
            // A list passes each recipient's position counted from 1, so the second recipient
            // passes 2; a single order passes 0.
            if (check.verdict == Verdict::Send && connection_.data)
                text += QStringLiteral("    ") +
                        shownCall(client_.path, orderArguments(*connection_.data,
                                                               orderMailFor(names->cMailResName, mail, check.address, F,
                                                                            mail.isList() ? int(i) + 1 : 0))) +
                        kPasswordInput + QLatin1Char('\n');
        }
        return text;
    }

    const QString cDatver_;
    QueueContext& context_;
    const Whitelist whitelist_;
    const ConnectionRead connection_;
    const MailClientFile client_;
};

}  // namespace

QString shownCall(const QString& program, const QList<QByteArray>& arguments) {
    QStringList shown{shellQuoted(program)};
    for (const QByteArray& argument : arguments) shown << shellQuoted(decode1252(argument));
    return shown.join(QLatin1Char(' '));
}

QString dryRun(const QString& cDatver, QueueContext& context, const ProgramFinder& findProgram) {
    return DryRun(cDatver, context, findProgram).run();
}

}  // namespace sendwerk::senden
