// Header-like text ("Name: value" lines, continued by lines that start with a blank or a
// tab) in groups separated by empty lines: the fields of a delivery status (one group for
// the message, one per recipient), of a disposition notification, and the header of a
// returned mail. Names are compared without regard to case; values are unfolded (a
// continuation joins with one blank) and trimmed. Lines that are no field are skipped.
// Pure; never throws.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace sendwerk::mailreports {

class FieldGroup {
public:
    void add(const QString& name, const QString& value) { fields_.append({name.toLower(), value}); }
    // The first value of the field; empty when the group has none.
    QString value(const char* name) const;
    bool has(const char* name) const;
    bool isEmpty() const { return fields_.isEmpty(); }

private:
    QList<QPair<QString, QString>> fields_;
};

// Every group of `text` (CR LF or LF line ends; bytes beyond ASCII read as UTF-8, else
// Latin-1).
QList<FieldGroup> fieldGroups(const QByteArray& text);

// The first group alone: the header of a mail, up to its first empty line.
FieldGroup headerFields(const QByteArray& mail);

// "rfc822; Name@Example.org" or "<name@example.org>" as the bare address.
QString bareAddress(const QString& typedAddress);
// "<id@host>" (perhaps with blanks or comments around) as "id@host"; empty when there is none.
QString bareMessageId(const QString& field);

}  // namespace sendwerk::mailreports
