/*
 * Splits header-like text into field groups. readGroups joins continuation lines onto their field
 * and closes a group at each blank line; fieldGroups keeps every group, while headerFields stops
 * after the first. Names are stored lower-cased, so value() and has() match any case.
 */
#include "mailreports/field_groups.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace sendwerk::mailreports {

namespace {

QString decodeLine(const QByteArray& line) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    // Each line is decoded on its own, so a single Latin-1 line does not spoil the UTF-8 lines
    // around it.
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

// Reads groups until `stopAfterFirst` ends it with the first empty line.
QList<FieldGroup> readGroups(const QByteArray& text, bool stopAfterFirst) {
    QList<FieldGroup> groups;
    FieldGroup group;
    QString name, value;
    const auto finishField = [&] {
        if (!name.isEmpty()) group.add(name, value.simplified());
        name.clear();
        value.clear();
    };
    const auto finishGroup = [&] {
        finishField();
        if (!group.isEmpty()) groups.append(group);
        group = FieldGroup();
    };
    for (const QByteArray& raw : linesOf(text)) {
        if (raw.trimmed().isEmpty()) {
            // Blank lines before the first field of a group do not end it.
            if (group.isEmpty() && name.isEmpty()) continue;
            finishGroup();
            if (stopAfterFirst) return groups;
            continue;
        }
        const QString line = decodeLine(raw);
        // A continuation line with no field before it falls through and is then skipped, because
        // its leading blank puts a space before any colon.
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !name.isEmpty()) {
            value += u' ' + line.trimmed();
            continue;
        }
        finishField();
        const qsizetype colon = line.indexOf(u':');
        // Lines without a colon, starting with one, or with a blank before it ("Note this: x") are
        // not fields. They still end the previous field, so any continuation lines after them are
        // dropped.
        if (colon <= 0 || line.left(colon).contains(u' ')) continue;
        name = line.left(colon).trimmed();
        value = line.mid(colon + 1).trimmed();
    }
    finishGroup();
    return groups;
}

}  // namespace

QString FieldGroup::value(const char* name) const {
    const QString wanted = QString::fromLatin1(name).toLower();
    for (const auto& field : fields_)
        if (field.first == wanted) return field.second;
    return {};
}

bool FieldGroup::has(const char* name) const {
    const QString wanted = QString::fromLatin1(name).toLower();
    for (const auto& field : fields_)
        if (field.first == wanted) return true;
    return false;
}

QList<FieldGroup> fieldGroups(const QByteArray& text) { return readGroups(text, false); }

FieldGroup headerFields(const QByteArray& mail) {
    const QList<FieldGroup> groups = readGroups(mail, true);
    return groups.isEmpty() ? FieldGroup() : groups.first();
}

QString bareAddress(const QString& typedAddress) {
    QString address = typedAddress;
    const qsizetype semicolon = address.indexOf(u';');
    if (semicolon >= 0) address = address.mid(semicolon + 1);
    address = address.trimmed();
    // Angle brackets are removed only as a pair around the whole address, after any "rfc822;"
    // prefix is cut off.
    if (address.startsWith(u'<') && address.endsWith(u'>')) address = address.mid(1, address.size() - 2);
    return address.trimmed();
}

QString bareMessageId(const QString& field) {
    // Brackets holding no blanks or angle brackets, so "(comment) <id@host>" yields "id@host".
    static const QRegularExpression bracketed(QStringLiteral("<([^<>\\s]+)>"));
    const QRegularExpressionMatch match = bracketed.match(field);
    if (match.hasMatch()) return match.captured(1);
    const QString plain = field.trimmed();
    return plain.contains(u'@') && !plain.contains(u' ') ? plain : QString();
}

}  // namespace sendwerk::mailreports
