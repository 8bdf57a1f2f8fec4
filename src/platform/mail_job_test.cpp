/*
 * Round-trips a mail job and checks that a wrong token, an empty token, a job missing its last NUL
 * and empty bytes are all refused.
 */
#include "platform/mail_job.h"

#include <gtest/gtest.h>

namespace sendwerk {
namespace {

TEST(MailJob, ArgumentsComeBackOnlyWithTheToken) {
    // CR LF, a byte outside UTF-8 and an empty value after the colon must all come back unchanged.
    const QList<QByteArray> arguments = {"-to:kunde@example.org", "-body:Zeile 1\r\nZeile 2\xFC", "-a:"};
    const QByteArray job = mailJobBytes("a1b2", arguments);
    EXPECT_EQ(mailJobArguments(job, "a1b2"), arguments);
    EXPECT_EQ(mailJobArguments(mailJobBytes("a1b2", {}), "a1b2"), QList<QByteArray>{});
    for (const std::optional<QList<QByteArray>>& refused :
         {mailJobArguments(job, "a1b3"), mailJobArguments(job, ""), mailJobArguments(job.chopped(1), "a1b2"),
          mailJobArguments("", "a1b2")})
        EXPECT_FALSE(refused.has_value());
}

}  // namespace
}  // namespace sendwerk
