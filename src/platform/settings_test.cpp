/*
 * Tests how Settings reads, checks and finds its INI file, using files written into a TempOffice
 * folder. They cover every known key with its backslashes, commas and semicolons kept, defaults
 * that survive empty or unusable values, unknown names listed in origin(), an unreadable file that
 * must fail, and the search order across SENDWERK_CONFIG, XDG_CONFIG_HOME and HOME. Environment
 * variables change only through ScopedEnvironment, so every test leaves the process environment as
 * it found it. Cases that depend on /etc/sendwerk/sendwerk.conf adapt to it or skip when the
 * machine has one.
 */
#include "platform/settings.h"

#include "support/ordinary_user.h"
#include "support/temp_office.h"

#include <QFile>

#include <sys/stat.h>

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace sendwerk {
namespace {

using testing::TempOffice;

// Sets an environment variable for the life of the object, restoring the old state.
class ScopedEnvironment {
public:
    // The old state is taken before the change and tells "unset" apart from "set but empty", so a
    // variable that was unset is unset again afterwards, not left empty; a nullopt value unsets
    // the variable for the object's life.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Several objects in one scope are destroyed in reverse order, each putting back only its own
    // name.
    ~ScopedEnvironment() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<QByteArray> old_;
};

// Traced through readIni: "t = /mnt/server/zuma, alt" trims to key "t" and keeps the comma in the
// value, giving 'T'; "d:" gives 'D'; "CC" is no drive key and so is named unknown. The ';' inside
// the textprinter value stays, because only a line starting with ';' is a comment. The cafile
// quotes are dropped and "IMAPS" is lower-cased.
TEST(Settings, ReadsEveryKeyWithBackslashesAndCommasIntact) {
    TempOffice office;
    office.write("sendwerk.conf",
                 "; Sendwerk on this desk\n"
                 "[drives]\n"
                 "C=/srv/zuma\n"
                 "t = /mnt/server/zuma, alt\n"
                 "d:=/srv/daten\n"
                 "CC=/not/a/drive\n"
                 "[programs]\n"
                 "editor=gnome-text-editor --wait \"/opt/my files/x\"\n"
                 "textprinter=|lp -d office;raw\n"
                 "textcodepage=1252\n"
                 "pageprinter=/srv/ausdrucke/seiten.pdf\n"
                 "[tables]\n"
                 "orderfolder=C:\\ZUMA\\\n"
                 "[mail]\n"
                 "# a comment\n"
                 "cafile=\"/etc/sendwerk/office-ca.pem\"\n"
                 "reportto=it@buero.example\n"
                 "[reports]\n"
                 "imap=mail.buero.example:993\n"
                 "tls=IMAPS\n");
    // value() throws when the read failed, which fails the test.
    const Settings settings = Settings::read(office.native("sendwerk.conf")).value();
    EXPECT_EQ(settings.drives.value(QChar('C')), "/srv/zuma");
    EXPECT_EQ(settings.drives.value(QChar('T')), "/mnt/server/zuma, alt");
    EXPECT_EQ(settings.drives.value(QChar('D')), "/srv/daten");
    EXPECT_EQ(settings.drives.size(), 3);
    EXPECT_EQ(settings.editor, (QStringList{"gnome-text-editor", "--wait", "/opt/my files/x"}));
    EXPECT_EQ(settings.textPrinter, "|lp -d office;raw");
    EXPECT_EQ(settings.textCodePage, "1252");
    EXPECT_EQ(settings.pagePrinter, "/srv/ausdrucke/seiten.pdf");
    EXPECT_EQ(settings.orderTableFolder, "C:\\ZUMA\\");
    EXPECT_EQ(settings.caFile, "/etc/sendwerk/office-ca.pem");
    EXPECT_EQ(settings.errorReportAddress, "it@buero.example");
    EXPECT_EQ(settings.reportsImap, "mail.buero.example:993");
    EXPECT_EQ(settings.reportsTls, "imaps");
    // Only CC is listed as unknown; the '#' and ';' lines are comments.
    EXPECT_EQ(settings.origin(),
              "Einstellungen aus " + office.native("sendwerk.conf") + "; unbekannt und nicht beachtet: [drives] CC");
}

// An empty reportto= is ignored by read(), so the default address stays.
TEST(Settings, ErrorReportsGoToTheUsualAddressUnlessTheFileNamesOne) {
    TempOffice office;
    office.write("s.conf", "[mail]\nreportto=\n");
    EXPECT_EQ(Settings::read(office.native("s.conf")).value().errorReportAddress, "sendwerk-fehler@localhost");
    EXPECT_EQ(Settings{}.errorReportAddress, "sendwerk-fehler@localhost");
}

TEST(Settings, OrderFolderGetsItsClosingBackslash) {
    struct Case {
        const char* written;
        const char* expected;
    } cases[] = {{"C:\\ZUMA\\", "C:\\ZUMA\\"}, {"C:\\ZUMA", "C:\\ZUMA\\"}, {"T:\\A\\B/", "T:\\A\\B/"}, {"", ""}};
    for (const Case& c : cases) {
        TempOffice office;
        office.write("s.conf", QByteArray("[tables]\norderfolder=") + c.written + "\n");
        EXPECT_EQ(Settings::read(office.native("s.conf")).value().orderTableFolder, c.expected) << c.written;
    }
}

// A settle time the file cannot give (no number, negative) keeps the 2 seconds.
TEST(Settings, SettleTimeOfTheQueue) {
    struct Case {
        const char* written;
        double expected;
    } cases[] = {{"settle=5", 5}, {"settle=0.5", 0.5}, {"settle=0", 0}, {"settle=-1", 2}, {"settle=bald", 2}, {"", 2}};
    for (const Case& c : cases) {
        TempOffice office;
        office.write("s.conf", QByteArray("[queue]\n") + c.written + "\n");
        EXPECT_DOUBLE_EQ(Settings::read(office.native("s.conf")).value().settleSeconds, c.expected) << c.written;
    }
}

// A settings file that could not be read gave empty settings in silence, and what the
// program did not know (a typo in a key, a section of its own) was skipped unseen. A
// file that cannot be read is a failure naming it and why; unknown sections and keys
// are named, and change nothing.
TEST(Settings, AnUnreadableFileFailsAndUnknownNamesAreSaid) {
    TempOffice office;
    // "[drives" lacks its ']', so it opens no section; it and the lines up to "[Mail]" are keyless
    // lines outside any section, named as written. "Reporto" is named with its section as written.
    // "seite" is not named, because its section "[Druck]" was already named.
    office.write("broken.conf",
                 "[drives\nC\n=/x\nno equals here\n[Mail]\nReporto=a@b\n[Druck]\nseite=x\n[queue]\nsettle=1\n");
    const Result<Settings> broken = Settings::read(office.native("broken.conf"));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->drives.isEmpty());
    EXPECT_EQ(broken->errorReportAddress, "sendwerk-fehler@localhost");
    EXPECT_DOUBLE_EQ(broken->settleSeconds, 1);
    EXPECT_EQ(broken->unknown, QStringList({"[drives", "C", "=/x", "no equals here", "[Mail] Reporto", "[Druck]"}));

    // Only the start of the cause is compared, because the system's error text follows it.
    const Result<Settings> missing = Settings::read(office.native("missing.conf"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.cause().startsWith("Die Einstellungsdatei " + office.native("missing.conf") +
                                           " kann nicht gelesen werden: "))
        << missing.cause().toStdString();

    // With mode 0600 only the owner may read the file. SENDWERK_CONFIG names a file that exists,
    // so locate() succeeds and the failure must come from reading it.
    office.write("secret.conf", "[drives]\nC=/x\n");
    ::chmod(QFile::encodeName(office.native("secret.conf")).constData(), 0600);
    ScopedEnvironment config("SENDWERK_CONFIG", office.native("secret.conf").toLocal8Bit());
    // The lambda's result comes back as the status: 0 means the expected failure, 1 means settings
    // were returned, 2 means a failure with another cause.
    const int status = testing::asOrdinaryUser(office, [] {
        const Result<Settings> loaded = Settings::load();
        return loaded.ok() ? 1 : loaded.cause().contains("kann nicht gelesen werden") ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: read as empty settings, 2: the cause not said";
}

// Cases in order: an explicit file wins; SENDWERK_CONFIG unset or set but empty falls through to
// XDG; XDG_CONFIG_HOME unset or relative falls back to HOME/.config; empty folders leave only the
// system file or nothing.
TEST(Settings, LocateFollowsTheSearchOrder) {
    TempOffice office;
    office.write("explicit.conf", "[drives]\nC=/explicit\n");
    office.write("xdg/sendwerk/sendwerk.conf", "[drives]\nC=/xdg\n");
    office.write("home/.config/sendwerk/sendwerk.conf", "[drives]\nC=/home\n");
    office.makeFolder("empty");
    const bool systemFile = QFileInfo::exists("/etc/sendwerk/sendwerk.conf");
    // Whether the last case finds a file depends on the machine, so its expected path is worked
    // out here.
    const QString lastResort = systemFile ? "/etc/sendwerk/sendwerk.conf" : "";
    struct Case {
        std::optional<QString> config, xdg;
        QString home;
        QString expected;
    } cases[] = {
        {office.native("explicit.conf"), office.native("xdg"), office.native("home"), office.native("explicit.conf")},
        {std::nullopt, office.native("xdg"), office.native("home"), office.native("xdg/sendwerk/sendwerk.conf")},
        {QString(""), office.native("xdg"), office.native("home"), office.native("xdg/sendwerk/sendwerk.conf")},
        {std::nullopt, std::nullopt, office.native("home"), office.native("home/.config/sendwerk/sendwerk.conf")},
        {std::nullopt, QString("relative/dir"), office.native("home"),
         office.native("home/.config/sendwerk/sendwerk.conf")},
        {std::nullopt, office.native("empty"), office.native("empty"), lastResort},
    };
    for (const Case& c : cases) {
        // nullopt becomes an unset variable, and QString("") becomes a variable set to nothing.
        auto bytes = [](const std::optional<QString>& v) {
            return v ? std::optional<QByteArray>(v->toLocal8Bit()) : std::nullopt;
        };
        // The variables are declared inside the loop body, so each is restored before the next
        // case.
        ScopedEnvironment config("SENDWERK_CONFIG", bytes(c.config));
        ScopedEnvironment xdg("XDG_CONFIG_HOME", bytes(c.xdg));
        ScopedEnvironment home("HOME", c.home.toLocal8Bit());
        const std::string what =
            c.config.value_or("(unset)").toStdString() + " / " + c.xdg.value_or("(unset)").toStdString();
        ASSERT_TRUE(Settings::locate().ok()) << what;
        EXPECT_EQ(Settings::locate().value(), c.expected) << what;
        const Result<Settings> loaded = Settings::load();
        ASSERT_TRUE(loaded.ok()) << what;
        EXPECT_EQ(loaded->file, c.expected) << what;
        // The drive count is checked only for files the test wrote itself; a system file's content
        // is not known.
        if (!c.expected.isEmpty() && c.expected != lastResort) {
            EXPECT_EQ(loaded->drives.size(), 1) << what;
        }
    }
}

TEST(Settings, NoFileFoundNamesTheThreePlacesSearched) {
    if (QFileInfo::exists("/etc/sendwerk/sendwerk.conf")) GTEST_SKIP() << "this machine has a system-wide file";
    TempOffice office;
    office.makeFolder("empty");
    ScopedEnvironment config("SENDWERK_CONFIG", std::nullopt);
    // An absolute XDG folder makes HOME irrelevant, so the second place searched is under "empty".
    ScopedEnvironment xdg("XDG_CONFIG_HOME", office.native("empty").toLocal8Bit());
    const Result<Settings> loaded = Settings::load();
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded->drives.isEmpty());
    EXPECT_EQ(loaded->origin(),
              "Keine Einstellungsdatei gefunden, kein Laufwerk zugeordnet; gesucht: "
              "$SENDWERK_CONFIG (nicht gesetzt), " +
                  office.native("empty/sendwerk/sendwerk.conf") + ", /etc/sendwerk/sendwerk.conf");
}

// A SENDWERK_CONFIG that names a missing file stops the search, even though a usable XDG file
// exists.
TEST(Settings, ANamedFileThatIsMissingIsAnErrorNotEmptySettings) {
    TempOffice office;
    office.write("xdg/sendwerk/sendwerk.conf", "[drives]\nC=/xdg\n");
    ScopedEnvironment config("SENDWERK_CONFIG", office.native("missing.conf").toLocal8Bit());
    ScopedEnvironment xdg("XDG_CONFIG_HOME", office.native("xdg").toLocal8Bit());
    const Result<Settings> loaded = Settings::load();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.cause(),
              "Die Einstellungsdatei " + office.native("missing.conf") + " (SENDWERK_CONFIG) gibt es nicht.");
}

}  // namespace
}  // namespace sendwerk
