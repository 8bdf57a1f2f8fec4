// dbfbrowse as a program: how it answers a wrong call. (A table it cannot open is told in
// a message box: cannot_open_test.sh shows it under a virtual X server.)
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString err;
};

ToolRun dbfbrowse(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(DBFBROWSE_PATH, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(Dbfbrowse, WrongCallsAreToldAndEndTheProgram) {
    const struct {
        QStringList arguments;
        int code;
        QString message;
    } cases[] = {
        {{}, 2, "Aufruf: dbfbrowse DATEI [--read-only]"},
        {{"a.dbf", "b.dbf"}, 2, "Aufruf: dbfbrowse DATEI [--read-only]"},
        {{"--read-only"}, 2, "Aufruf: dbfbrowse DATEI [--read-only]"},
    };
    for (const auto& c : cases) {
        const ToolRun run = dbfbrowse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, c.code) << what;
        EXPECT_TRUE(run.err.contains(c.message)) << what << ": " << run.err.toStdString();
    }
}

}  // namespace
