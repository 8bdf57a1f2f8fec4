/*
 * Turns an index expression into an IndexKey and builds the bytes that an NTX index stores and
 * compares. parseKeyExpression checks the expression against the table's fields and records the
 * key's kind, length and decimals. keyOf uses that IndexKey to turn a record's raw field into its
 * stored key. searchKey turns a value that is looked up into bytes of the same form. Numeric keys
 * go through numericKey, so that comparing key bytes gives the same order as comparing the
 * numbers. Any expression that is refused throws DbfError, naming the file and the expression.
 */
#include "dbf/index_key.h"

#include "dbf/field_codec.h"

#include <QRegularExpression>

namespace sendwerk::dbf {

namespace {

// Every refusal in this file goes through here, so each error message names the index file and the
// expression that was refused.
[[noreturn]] void refuse(const QString& path, const QString& expression, const std::string& cause) {
    throw DbfError(path.toStdString() + ": index expression \"" + expression.toStdString() + "\": " + cause);
}

}  // namespace

// Accepts only two forms: a bare field name, or STR(field[, width[, decimals]]) on a numeric
// field. Any other text throws, including an empty string or a sum such as NAME+NAME.
IndexKey parseKeyExpression(const QString& expression, const QList<FieldDef>& fields, const QString& path) {
    // Whether the bare name matches a field in any letter case is up to fieldPosition; the regex
    // only checks the form of the name.
    static const QRegularExpression plain(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*$)"));
    // STR is matched in any letter case, so "str(nr,6)" and "STR(NR,6)" give the same key.
    static const QRegularExpression str(
        QStringLiteral(R"(^\s*STR\s*\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:,\s*(\d+)\s*(?:,\s*(\d+)\s*)?)?\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    IndexKey key;
    if (const auto match = plain.match(expression); match.hasMatch()) {
        key.field = fieldPosition(fields, match.captured(1));
        if (key.field < 0) refuse(path, expression, "the table has no such field");
        const FieldDef& f = fields[key.field];
        if (f.type == 'M') refuse(path, expression, "a memo field cannot be a key");
        // Only 'N' fields give numeric keys; every other non-memo type is indexed as text of the
        // field's full width.
        key.kind = f.type == 'N' ? IndexKey::Kind::Numeric : IndexKey::Kind::Text;
        key.length = f.width;
        key.decimals = f.type == 'N' ? f.decimals : 0;
    } else if (const auto call = str.match(expression); call.hasMatch()) {
        key.field = fieldPosition(fields, call.captured(1));
        if (key.field < 0) refuse(path, expression, "the table has no such field");
        if (fields[key.field].type != 'N') refuse(path, expression, "STR() needs a numeric field");
        key.kind = IndexKey::Kind::Str;
        // A width that is left out defaults to 10, and decimals default to 0. For example,
        // "STR(NR,6)" gives length 6 and decimals 0.
        key.length = call.captured(2).isEmpty() ? 10 : call.captured(2).toInt();
        key.decimals = call.captured(3).isEmpty() ? 0 : call.captured(3).toInt();
        // Width must lie from 1 to 20. When decimals are given, they must leave at least two
        // places for a digit and the point. For example, STR(NR,6,4) passes and STR(NR,6,5) is
        // refused.
        if (key.length < 1 || key.length > 20 || (key.decimals > 0 && key.decimals > key.length - 2))
            refuse(path, expression, "width or decimals out of range");
    } else {
        refuse(path, expression, "only a field name or STR(field, width[, decimals]) is supported");
    }
    // This limit catches wide plain fields, such as a C field wider than 250; STR keys are already
    // capped at 20 above.
    if (key.length > 250) refuse(path, expression, "the key is longer than 250 bytes");
    return key;
}

// Makes a fixed-width key whose byte order matches numeric order. Blank padding becomes '0', so
// positive keys compare digit by digit. For a negative number, the sign becomes '0', and each
// digit d is mapped to the byte 0x5C - d, which lies below '0'. Larger magnitudes therefore sort
// lower. For example, -3 with width 6 and 2 decimals becomes " -3.00", then "003.00", then
// ",,).,,".
QByteArray numericKey(double value, int width, int decimals) {
    QByteArray key = strOf(value, width, decimals);
    // Only the leading padding is changed; the loop stops at the first byte that is not a blank.
    for (char& c : key) {
        if (c != ' ') break;
        c = '0';
    }
    // A number that is not negative is done here, for example 42 with width 6 gives "000042".
    if (!key.contains('-')) return key;
    key.replace('-', '0');
    // The decimal point is not a digit and is left as it is.
    for (char& c : key)
        if (c >= '0' && c <= '9') c = static_cast<char>(0x5C - c);
    return key;
}

// Builds a record's stored key from its raw field bytes. Text is padded to the key length. A
// number that cannot be parsed, for example a blank field, is indexed as 0.
QByteArray keyOf(const IndexKey& key, const QByteArray& rawField) {
    switch (key.kind) {
    case IndexKey::Kind::Text: return padText(rawField, key.length);
    // Unlike Str keys, Numeric keys go through numericKey, so Str keys keep their blanks and minus
    // sign.
    case IndexKey::Kind::Numeric: return numericKey(parseNumber(rawField).value_or(0.0), key.length, key.decimals);
    case IndexKey::Kind::Str: return strOf(parseNumber(rawField).value_or(0.0), key.length, key.decimals);
    }
    return {};
}

QByteArray searchKey(const IndexKey& key, const QByteArray& value) {
    // STR() keys are text too: "    42" is looked up as written.
    if (!key.numeric()) return value.left(key.length);
    // A numeric key gets text as a number, so "7" finds the same record as 7.0; text that cannot
    // be parsed is looked up as 0.
    return searchKey(key, parseNumber(value).value_or(0.0));
}

// Encodes the number the same way keyOf encodes stored values, so that a seek compares like with
// like.
QByteArray searchKey(const IndexKey& key, double value) {
    if (key.kind == IndexKey::Kind::Numeric) return numericKey(value, key.length, key.decimals);
    if (key.kind == IndexKey::Kind::Str) return strOf(value, key.length, key.decimals);
    // On a text key, the number is written as an integer right-justified to the key length, for
    // example 42 with length 8 gives "      42".
    return strOf(value, key.length, 0);
}

}  // namespace sendwerk::dbf
