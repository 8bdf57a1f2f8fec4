// The whitelist of approved recipients, "CMail\WhiteList.mad": its text with normalised
// line breaks, in lower case (Windows-1252 letters included), cut into entries at line
// breaks, commas, semicolons, blanks and tabs.
//
// An address (a recipient with "@") passes when it equals an entry, or when an entry
// without a local part ("@kunde.example" or "kunde.example") names exactly its domain;
// a part of an entry never approves anything, so a typo does not reach a stranger. An
// address with a blank or a separator in it equals no entry and has no domain that an
// entry could approve. The placeholders "Email" and "Notiz", and any other recipient
// without "@", pass when their lower-case form occurs anywhere in the text (offices
// rely on that for the placeholders; the others end as "no address" in any case).
//
// A missing file gives an empty whitelist, so no address passes; it says so through
// missing(), for the operator to learn why every order goes to quarantine. Built once
// per send run; any thread for a built one.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace sendwerk {

class FileSystem;

// Lower case of Windows-1252 text (A-Z, the accented capitals, Š Œ Ž Ÿ).
QByteArray lower1252(const QByteArray& text);

class Whitelist {
public:
    explicit Whitelist(const QByteArray& fileText);
    static Whitelist read(const QString& cDatver, const FileSystem& files);
    // The DOS path read() reads.
    static QString path(const QString& cDatver);

    bool passes(const QByteArray& recipient) const;
    const QByteArray& text() const { return text_; }
    // True when read() found no file.
    bool missing() const { return missing_; }

private:
    QByteArray text_;
    QSet<QByteArray> addresses_;  // entries with a local part, lower case
    QSet<QByteArray> domains_;    // entries without one, lower case, without "@"
    bool missing_ = false;
};

}  // namespace sendwerk
