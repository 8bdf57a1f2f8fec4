/*
 * Tests readPassword against pipes filled beforehand: which bytes become the password, and that a
 * timeout, overlong input and a closed descriptor each fail with a cause that holds only the
 * descriptor and the reason. FilledPipe writes all its bytes on construction and closes the
 * writing end unless told to keep it, so the end of input is what stops a read.
 */
#include "password_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace sendwerk::cmail {
namespace {

using std::chrono::steady_clock;

// A pipe holding `bytes`, its writing end closed unless `keepOpen`.
struct FilledPipe {
    int read = -1;
    int write = -1;
    FilledPipe(const QByteArray& bytes, bool keepOpen = false) {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
        EXPECT_EQ(::write(write, bytes.constData(), size_t(bytes.size())), bytes.size());
        if (!keepOpen) closeWrite();
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    ~FilledPipe() {
        closeWrite();
        ::close(read);
    }
};

TEST(PasswordInput, ReadsUpToTheLineBreakInWindows1252) {
    const struct {
        QByteArray written;
        QString password;
    } cases[] = {
        {"geheim", QStringLiteral("geheim")},
        {"geheim\n", QStringLiteral("geheim")},
        {"geheim\r\nzweite Zeile", QStringLiteral("geheim")},
        {"ge:heim@1 mit Blank", QStringLiteral("ge:heim@1 mit Blank")},
        {"Gr\xfc\xdf"
         "e\x80",
         QString::fromUtf8("Grüße€")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        const FilledPipe pipe(c.written);
        const Result<QString> read = readPassword(pipe.read, steady_clock::now() + std::chrono::seconds(5));
        ASSERT_TRUE(read.ok()) << read.cause().toStdString();
        EXPECT_EQ(*read, c.password) << c.written.toStdString();
    }
}

// The causes never repeat what was read.
TEST(PasswordInput, FailsWithACauseAndWithoutTheBytes) {
    {
        // The writer stays open, so the input never ends: after "geheim" without a line break, the
        // next poll with a zero timeout finds nothing and the read fails.
        const FilledPipe open("geheim", true);
        // A deadline that has passed still takes what is there, and waits for nothing more.
        const Result<QString> read = readPassword(open.read, steady_clock::now());
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.cause(),
                  QStringLiteral("Passwort nicht von Deskriptor %1 gelesen: es kam nicht rechtzeitig").arg(open.read));
    }
    {
        // No line break: after nine reads of 512 bytes, the 4608 bytes held exceed 4096.
        const FilledPipe tooLong(QByteArray(5000, 'x'));
        const Result<QString> read = readPassword(tooLong.read, steady_clock::now() + std::chrono::seconds(5));
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.cause().endsWith(QStringLiteral("länger als 4096 Bytes"))) << read.cause().toStdString();
    }
    // Descriptor 999 is taken to be closed in the test process, so poll answers with POLLNVAL.
    const Result<QString> closed = readPassword(999, steady_clock::now() + std::chrono::seconds(5));
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.cause(),
              QStringLiteral("Passwort nicht von Deskriptor 999 gelesen: der Deskriptor ist nicht offen"));
}

}  // namespace
}  // namespace sendwerk::cmail
