// The programs nobody here wrote that the table tests exchange tables with, each run as a
// child: python3-dbf and dbfread (scripts beside this file), GDAL's ogr2ogr and
// LibreOffice's headless Calc. A missing peer or a failed run is a test failure that
// names the program and its error (scripts/install-deps provides them all).
// Header-only; for tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "dbf/delimited_reader.h"
#include "support/temp_office.h"

namespace sendwerk::dbf::testing {

inline QString peerScripts() { return sendwerk::testing::sourceDir() + QStringLiteral("/tests/dbf"); }

// Runs a peer and returns its standard output.
inline QByteArray runPeer(const QString& program, const QStringList& arguments) {
    if (!QFileInfo(program).isExecutable()) {
        ADD_FAILURE() << program.toStdString() << " is missing: run scripts/install-deps";
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

inline QByteArray python(const QString& script, const QStringList& arguments) {
    return runPeer(QStringLiteral("/usr/bin/python3"), QStringList{peerScripts() + "/" + script} + arguments);
}

// The table as dbfread reads it (tests/dbf/dbfread_dump.py), with its options.
inline QJsonObject dbfread(const QString& table, const QStringList& options = {}) {
    return QJsonDocument::fromJson(python(QStringLiteral("dbfread_dump.py"), QStringList{table} + options)).object();
}

// The rows of comma-separated UTF-8 text, the heading line left out.
inline QList<QStringList> csvRows(const QByteArray& text) {
    DelimitedReader reader(text);
    QList<QStringList> rows;
    for (bool heading = true; !reader.atEnd(); heading = false) {
        QStringList row;
        for (const QByteArray& field : reader.next()) row << QString::fromUtf8(field);
        if (!heading) rows << row;
    }
    return rows;
}

// The table as GDAL reads it: it decodes the text by the code page byte.
inline QList<QStringList> gdalRows(const QString& table) {
    return csvRows(runPeer(QStringLiteral("/usr/bin/ogr2ogr"), {"-f", "CSV", "/vsistdout/", table}));
}

// Writes `csv` (UTF-8, with a heading line and a .csvt of GDAL's column types beside it)
// as a dBASE table marked with `ldid`, the language driver of its code page.
inline void gdalWrite(const QString& table, const QString& csv, int ldid) {
    runPeer(QStringLiteral("/usr/bin/ogr2ogr"),
            {"-f", "ESRI Shapefile", table, csv, "-lco", QStringLiteral("ENCODING=LDID/%1").arg(ldid)});
}

// LibreOffice's headless Calc in a profile of its own below `work`, so two runs never
// share one.
inline QStringList libreOffice(const QString& work, const QStringList& arguments) {
    return QStringList{QStringLiteral("-env:UserInstallation=file://") + work + QStringLiteral("/lo-profile"),
                       QStringLiteral("--headless")} +
           arguments;
}

// The table as LibreOffice reads it. Its dBASE import takes the character set from
// the import options, not from byte 29 (as an operator picks it in the import dialog):
// `charset` is LibreOffice's number of the table's code page.
inline QList<QStringList> libreOfficeRows(const QString& table, int charset, const QString& work) {
    const QString out = work + QStringLiteral("/lo-out");
    QDir(out).removeRecursively();
    runPeer(QStringLiteral("/usr/bin/soffice"),
            libreOffice(work, {QStringLiteral("--infilter=dBase:%1").arg(charset), "--convert-to",
                               "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out, table}));
    QFile csv(out + "/" + QFileInfo(table).completeBaseName() + ".csv");
    if (!csv.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "LibreOffice wrote no CSV for " << table.toStdString();
        return {};
    }
    return csvRows(csv.readAll());
}

// Writes `csv` (UTF-8) as a dBASE table in the character set `charset` with LibreOffice;
// returns the table's path (the CSV's name with ".dbf").
inline QString libreOfficeWrite(const QString& csv, int charset, const QString& work) {
    const QString out = work + QStringLiteral("/lo-written");
    runPeer(QStringLiteral("/usr/bin/soffice"),
            libreOffice(work, {"--infilter=Text - txt - csv (StarCalc):44,34,76,1", "--convert-to",
                               QStringLiteral("dbf:dBase:%1").arg(charset), "--outdir", out, csv}));
    return out + "/" + QFileInfo(csv).completeBaseName() + ".dbf";
}

}  // namespace sendwerk::dbf::testing
