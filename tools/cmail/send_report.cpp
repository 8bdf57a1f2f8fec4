/*
 * Turns a SendReport into the result file's JSON and into a one-line summary, and tells which
 * steps belong to connecting and logging in. The JSON is built by hand from the fields in a fixed
 * order, with each string escaped by jsonString, and then encoded as UTF-8.
 */
#include "send_report.h"

#include <QStringList>

namespace sendwerk::cmail {

namespace {

QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                out += c;
        }
    }
    return out + QChar('"');
}

QString jsonBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

bool inConnectionPhase(const QString& step) {
    // Compares the step by name against connect, greeting, EHLO, STARTTLS and AUTH.
    for (const char* connecting : {step::connect, step::greeting, step::ehlo, step::starttls, step::auth})
        if (step == QLatin1String(connecting)) return true;
    return false;
}

QByteArray toJson(const SendReport& r) {
    QStringList fields = {
        QStringLiteral("\"status\": ") + (r.accepted ? QStringLiteral("\"accepted\"") : QStringLiteral("\"failure\"")),
        QStringLiteral("\"account_failure\": ") + jsonBool(!r.accepted && r.accountFailure),
        QStringLiteral("\"message\": ") + jsonString(r.message),
        QStringLiteral("\"step\": ") + jsonString(r.step),
        QStringLiteral("\"reply_code\": ") + QString::number(r.replyCode),
        QStringLiteral("\"reply_text\": ") + jsonString(r.replyText),
        QStringLiteral("\"recipient\": ") + jsonString(r.recipient),
        QStringLiteral("\"server\": ") + jsonString(r.server),
        QStringLiteral("\"tls\": ") + jsonBool(r.tls),
        QStringLiteral("\"dsn_asked\": ") + jsonBool(r.dsnAsked),
        QStringLiteral("\"dsn_requested\": ") + jsonBool(r.dsnRequested),
        QStringLiteral("\"dsn_note\": ") + jsonString(r.dsnNote),
        QStringLiteral("\"mdn_requested\": ") + jsonBool(r.mdnRequested),
        QStringLiteral("\"delivery_uncertain\": ") + jsonBool(r.deliveryUncertain),
        QStringLiteral("\"message_id\": ") + jsonString(QString::fromStdString(r.messageId)),
        QStringLiteral("\"envid\": ") + jsonString(r.envid),
        QStringLiteral("\"timestamp\": ") +
            jsonString(r.timestamp.toOffsetFromUtc(r.timestamp.offsetFromUtc()).toString(Qt::ISODate)),
    };
    // The separator puts every field, the status first, on a line of its own.
    return ("{\n  " + fields.join(QStringLiteral(",\n  ")) + "\n}\n").toUtf8();
}

QString summaryLine(const SendReport& r) {
    const QString outcome = r.accepted         ? QStringLiteral("accepted")
                            : r.accountFailure ? QStringLiteral("account failure")
                                               : QStringLiteral("failure");
    QString line = QStringLiteral("cmail: %1 %2").arg(outcome, r.recipient);
    if (!r.accepted && !r.step.isEmpty()) line += QStringLiteral(" at ") + r.step;
    if (r.replyCode != 0) line += QStringLiteral(" (%1 %2)").arg(r.replyCode).arg(r.replyText);
    if (!r.message.isEmpty()) line += QStringLiteral(": ") + r.message;
    // Line breaks from server texts or messages become blanks so that the summary stays on one
    // line; tabs stay as they are.
    line.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    return line;
}

}  // namespace sendwerk::cmail
