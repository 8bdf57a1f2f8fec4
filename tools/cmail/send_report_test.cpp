/*
 * Checks toJson and summaryLine on a sample report: the exact status marker, that the JSON parses
 * back to the same values, how an account failure shows, that texts are not masked, and that the
 * summary has no line break.
 */
#include "send_report.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

SendReport sample(bool accepted) {
    SendReport r;
    r.accepted = accepted;
    // Holds a quote, CR LF, a tab and the control character 0x01, so that every escape branch of
    // the JSON writer runs, and the parsed text must give them back exactly.
    r.message = QString::fromUtf8("Empfänger abgelehnt: \"x\"\r\nzweite Zeile\t\x01");
    r.step = QStringLiteral("RCPT");
    r.replyCode = 550;
    // Looks like a login secret; the report must still carry it unchanged.
    r.replyText = QStringLiteral("5.7.8 bad credentials for s3cr:et@pw");
    r.recipient = QStringLiteral("r@example.com");
    r.server = QStringLiteral("mail.example.com:587");
    r.dsnAsked = true;
    r.dsnNote = QStringLiteral("kein DSN");
    r.messageId = "<abc@example.com>";
    r.timestamp = QDateTime(QDate(2024, 7, 15), QTime(9, 30, 5), Qt::UTC);
    return r;
}

TEST(SendReportJson, HoldsTheExactMarkerAndEveryField) {
    for (const bool accepted : {true, false}) {
        const QByteArray json = toJson(sample(accepted));
        const QByteArray marker = accepted ? "\"status\": \"accepted\"" : "\"status\": \"failure\"";
        EXPECT_TRUE(json.contains(marker)) << json.toStdString();
        // Neither status word may appear quoted anywhere else, so the sample's texts must not
        // contain them.
        EXPECT_FALSE(json.contains(accepted ? "\"failure\"" : "\"accepted\""));

        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(o["message"].toString(), sample(accepted).message);
        EXPECT_EQ(o["step"].toString(), "RCPT");
        EXPECT_EQ(o["reply_code"].toInt(), 550);
        EXPECT_EQ(o["recipient"].toString(), "r@example.com");
        EXPECT_TRUE(o["dsn_asked"].toBool());
        EXPECT_FALSE(o["dsn_requested"].toBool());
        EXPECT_EQ(o["dsn_note"].toString(), "kein DSN");
        EXPECT_EQ(o["message_id"].toString(), "<abc@example.com>");
        // The timestamp is built in UTC, so its text ends in "Z".
        EXPECT_EQ(o["timestamp"].toString(), "2024-07-15T09:30:05Z");
    }
}

// The dispatcher ends its run on a failure of the account, and only on a failure.
TEST(SendReportJson, SaysWhenTheAccountFailed) {
    const struct {
        bool accepted;
        bool accountFailure;
        const char* field;
        const char* summary;
    } cases[] = {
        {false, true, "\"account_failure\": true", "cmail: account failure r@example.com at RCPT"},
        {false, false, "\"account_failure\": false", "cmail: failure r@example.com at RCPT"},
        {true, true, "\"account_failure\": false", "cmail: accepted r@example.com (550"},
    };
    for (const auto& c : cases) {
        SendReport r = sample(c.accepted);
        r.accountFailure = c.accountFailure;
        EXPECT_TRUE(toJson(r).contains(c.field)) << toJson(r).toStdString();
        EXPECT_TRUE(summaryLine(r).startsWith(QString::fromUtf8(c.summary))) << summaryLine(r).toStdString();
    }
}

// Server texts and messages stand as they are: nothing in them is taken for a password.
TEST(SendReportJson, TextsStandAsTheyAre) {
    SendReport r = sample(false);
    // A message that names the login and the word Passwort must come through unchanged, both in
    // the JSON and at the end of the summary.
    r.message = QStringLiteral("Der Server hat die Anmeldung als buero abgelehnt (Benutzer oder Passwort falsch?)");
    const QJsonObject o = QJsonDocument::fromJson(toJson(r)).object();
    EXPECT_EQ(o["message"].toString(), r.message);
    EXPECT_EQ(o["reply_text"].toString(), "5.7.8 bad credentials for s3cr:et@pw");
    EXPECT_TRUE(summaryLine(r).endsWith(r.message));
}

TEST(SendReportJson, SummaryIsOneLine) {
    const QString line = summaryLine(sample(false));
    // The CR LF in the sample message become blanks in the summary.
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_TRUE(line.startsWith("cmail: failure r@example.com at RCPT (550"));
}

}  // namespace
}  // namespace sendwerk::cmail
