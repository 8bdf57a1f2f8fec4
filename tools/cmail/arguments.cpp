/*
 * Turns the raw command-line pieces into a MailRequest and collects German error texts instead of
 * stopping at the first problem. Each piece is decoded from Windows-1252 and split at its first
 * colon into a lower-cased option name and a value. Per-option helpers fill the request's fields
 * as they go. Checks that need the whole line, namely the host, the password source and the
 * required addresses, run after the loop. parseAccount and passwordSpan apply the same split rule,
 * so main() masks exactly the bytes that become the password.
 */
#include "arguments.h"

#include "dsn_parameters.h"
#include "time_budget.h"

#include "platform/code_page.h"

namespace sendwerk::cmail {

namespace {

bool hasLineBreak(const QString& text) { return text.contains(QChar('\r')) || text.contains(QChar('\n')); }

// Letters are case-insensitive, repeats do no harm, and an empty value sets no flag without error.
// On an unknown letter the flags read so far stay set; "SX" leaves success true.
QString parseDsnLetters(const QString& letters, DsnRequest& into) {
    into = {};
    for (const QChar c : letters) {
        switch (c.toUpper().unicode()) {
        case 'S': into.success = true; break;
        case 'F': into.failure = true; break;
        case 'D': into.delay = true; break;
        default: return QStringLiteral("Unbekannter DSN-Buchstabe \"%1\" in -dsn: (erlaubt: S, F, D)").arg(c);
        }
    }
    return {};
}

// Only shorter than the whole budget: the dispatcher relies on the result in time.
QString parseBudget(const QString& text, std::optional<std::chrono::seconds>& into) {
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // The whole budget truncated to seconds is the upper bound. The test's message shows it as 12,
    // so "13" is refused.
    const auto longest = std::chrono::duration_cast<std::chrono::seconds>(TimeBudget::whole);
    // toInt fails on "", "2.5" and "zwei", and on failure the optional is left as it was.
    // Surrounding blanks are trimmed by the caller, so " 12" arrives as "12".
    if (!ok || seconds < 1 || seconds > longest.count())
        return QStringLiteral("-budget: braucht ganze Sekunden von 1 bis %1, nicht \"%2\"")
            .arg(longest.count())
            .arg(text);
    into = std::chrono::seconds(seconds);
    return {};
}

QString parseDescriptor(const QString& text, int& into) {
    bool ok = false;
    const int fd = text.toInt(&ok);
    // Only the number's form is checked here; the descriptor itself is read elsewhere.
    if (!ok || fd < 0)
        return QStringLiteral("-password-fd: braucht die Nummer eines offenen Deskriptors, nicht \"%1\"").arg(text);
    into = fd;
    return {};
}

// Subject lines are one header line: a line break in them would end the header early.
QString oneLine(QString text) {
    // A CR LF pair is replaced first, so it becomes one blank rather than two. "a\r\nb\nc" becomes
    // "a b c".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

}  // namespace

QString DsnRequest::notifyValue() const {
    QStringList parts;
    if (success) parts << QStringLiteral("SUCCESS");
    if (failure) parts << QStringLiteral("FAILURE");
    if (delay) parts << QStringLiteral("DELAY");
    // The order is fixed whatever the order of the letters, so "-dsn:df" gives "FAILURE,DELAY". No
    // flag gives an empty string.
    return parts.join(',');
}

ByteSpan passwordSpan(const QByteArray& argument) {
    const QByteArray option = "-host:";
    // The prefix is matched case-insensitively, so "-HOST:" counts too.
    if (!argument.toLower().startsWith(option)) return {};
    const qsizetype at = argument.lastIndexOf('@');
    // The search starts just after "-host:", so this is the colon that ends the user. A colon
    // found only after the last '@' is the port separator, and then no password exists. For
    // "-HOST:u:p@host" the colon is at 7 and the '@' at 9, giving start 8 and length 1.
    const qsizetype colon = argument.indexOf(':', option.size());
    if (at < 0 || colon < 0 || colon > at) return {};
    return {colon + 1, at - colon - 1};
}

QString parseAccount(const QString& text, ServerAccount& into) {
    // Resetting first means fields absent from the text, such as the port, keep the defaults of a
    // fresh ServerAccount.
    into = {};
    QString hostPart = text;
    const qsizetype at = text.lastIndexOf('@');
    if (at >= 0) {
        const QString credentials = text.left(at);
        hostPart = text.mid(at + 1);
        const qsizetype colon = credentials.indexOf(':');
        into.user = colon < 0 ? credentials : credentials.left(colon);
        into.password = colon < 0 ? QString() : credentials.mid(colon + 1);
    }
    // Only the last colon counts. With "host:" the port text is empty and the default port stays.
    const qsizetype colon = hostPart.lastIndexOf(':');
    into.host = colon < 0 ? hostPart : hostPart.left(colon);
    const QString port = colon < 0 ? QString() : hostPart.mid(colon + 1).trimmed();
    // "u:p@" and "u:p@:25" end here.
    if (into.host.trimmed().isEmpty()) return QStringLiteral("Kein Mail-Server in -host: angegeben");
    into.host = into.host.trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok || number < 1 || number > 65535) return QStringLiteral("Ungültiger Port \"%1\" in -host:").arg(port);
        into.port = number;
    }
    // The password is not checked for line breaks here.
    if (hasLineBreak(into.user) || hasLineBreak(into.host))
        return QStringLiteral("Zeilenumbruch in -host: ist nicht erlaubt");
    return {};
}

ParsedArguments parseArguments(const std::vector<QByteArray>& arguments) {
    ParsedArguments parsed;
    MailRequest& r = parsed.request;
    // Kept as text and parsed only after the loop, so when "-host:" appears twice the last one
    // counts.
    std::optional<QString> hostValue;

    for (const QByteArray& raw : arguments) {
        const QString argument = decode1252(raw);
        const qsizetype colon = argument.indexOf(':');
        // Only the first colon splits, so "-subject:a:b" has the value "a:b", and "-host:u:p@h:25"
        // keeps its colons in the value.
        const QString name = (colon < 0 ? argument : argument.left(colon)).toLower();
        const QString value = colon < 0 ? QString() : argument.mid(colon + 1);
        const bool hasValue = colon >= 0;

        // The two flags count only without a value. "-starttls:x" falls through to the final
        // branch and is reported as unknown.
        if (name == u"-starttls" && !hasValue) {
            r.requireTls = true;
        } else if (name == u"-mdn" && !hasValue) {
            r.mdn = true;
        } else if (!hasValue) {
            parsed.errors << QStringLiteral("Unbekanntes Argument \"%1\"").arg(argument);
        } else if (name == u"-host") {
            hostValue = value;
        } else if (name == u"-password-fd") {
            const QString error = parseDescriptor(value.trimmed(), r.passwordFd);
            if (!error.isEmpty()) parsed.errors << error;
        } else if (name == u"-to") {
            // Addresses and paths are trimmed. Subject and body keep their blanks.
            r.to = value.trimmed();
        } else if (name == u"-from") {
            r.from = value.trimmed();
        } else if (name == u"-reply-to") {
            r.replyTo = value.trimmed();
        } else if (name == u"-subject") {
            // A repeated option overwrites the earlier value.
            r.subject = oneLine(value);
        } else if (name == u"-body") {
            r.body = value;
        } else if (name == u"-a") {
            r.attachment = value.trimmed();
        } else if (name == u"-dsn") {
            const QString error = parseDsnLetters(value.trimmed(), r.dsn);
            if (!error.isEmpty()) parsed.errors << error;
        } else if (name == u"-envid") {
            r.envid = value.trimmed();
            if (const QString error = envelopeIdFault(r.envid); !error.isEmpty()) parsed.errors << error;
        } else if (name == u"-budget") {
            const QString error = parseBudget(value.trimmed(), r.budget);
            if (!error.isEmpty()) parsed.errors << error;
        } else if (name == u"-results") {
            r.results = value.trimmed();
        } else if (name == u"-session") {
            r.session = value.trimmed();
        } else {
            parsed.errors << QStringLiteral("Unbekanntes Argument \"%1\"").arg(argument);
        }
    }

    // A host error stops the password check, since the account is then not fully read.
    if (!hostValue) {
        parsed.errors << QStringLiteral("-host: fehlt");
    } else if (const QString error = parseAccount(*hostValue, r.account); !error.isEmpty()) {
        parsed.errors << error;
    } else if (r.passwordFd >= 0 && !r.account.password.isEmpty()) {
        // Which one would count is anyone's guess; the text of neither is repeated.
        parsed.errors << QStringLiteral("Das Passwort steht in -host: und kommt über -password-fd: – nur eines davon");
    }
    // In a session the recipient comes with each job, so "-to:" may be missing only then.
    if (r.to.isEmpty() && r.session.isEmpty()) parsed.errors << QStringLiteral("-to: fehlt oder ist leer");
    if (r.from.isEmpty()) parsed.errors << QStringLiteral("-from: fehlt oder ist leer");
    // Each address is checked once. An empty reply-to passes, an empty "-to:" or "-from:" was
    // already reported above, and the line-break message uses oneLine() so it stays one line
    // itself.
    for (const QString* address : {&r.to, &r.from, &r.replyTo}) {
        if (hasLineBreak(*address))
            parsed.errors
                << QStringLiteral("Zeilenumbruch in einer Adresse ist nicht erlaubt: \"%1\"").arg(oneLine(*address));
        else if (!address->isEmpty() && !address->contains('@'))
            parsed.errors << QStringLiteral("Ungültige Adresse \"%1\"").arg(*address);
    }
    // Whatever else failed, request.results holds the path that was read, so the caller can still
    // write the result file.
    return parsed;
}

}  // namespace sendwerk::cmail
