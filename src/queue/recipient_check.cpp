/*
 * Decides what happens to one order recipient: the recipient as written is tested against the
 * whitelist, the placeholders "Email" and "Notiz" are resolved through lookUpOrder from one record
 * of the order table in work area 1, and the result must contain "@". A table that cannot be read
 * gives NoLookUp with the cause instead of an exception.
 */
#include "queue/recipient_check.h"

#include "dbf/work_areas.h"
#include "platform/office_text.h"
#include "queue/whitelist.h"

#include <exception>

namespace sendwerk {

namespace {

// The area the order table is opened in; lookUpOrder closes it again before returning.
constexpr int kOrderTableArea = 1;

// The numeric value of the order number's leading digits, as the office's programs
// read it ("012345" is 12345, "12a456" is 12).
long orderNumberValue(const QString& cAuftrag) {
    const QString text = cAuftrag.trimmed();
    long value = 0;
    for (const QChar c : text) {
        // Reading stops at the first non-digit, so "12a456" gives 12 and a number without leading
        // digits gives 0.
        if (c < '0' || c > '9') break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

Result<OrderRecord> lookUpOrder(dbf::WorkAreas& areas, const QString& orderTableFolder, const QString& cAuftrag) {
    const dbf::ScopedSelection selection(areas, kOrderTableArea);
    // The order table is open only for this look-up, also when an exception passes.
    struct CloseOnExit {
        dbf::WorkAreas& areas;
        // Declared after the selection, so it is destroyed first, while area 1 is still selected;
        // the selection then restores the caller's area.
        ~CloseOnExit() {
            if (areas.isOpen(kOrderTableArea)) areas.close();
        }
    } closeOnExit{areas};
    const QString cause = QStringLiteral("Die Auftragstabelle ist nicht zu lesen: ");
    // The table belongs to the office's main application: a damaged one is that
    // order's problem, never the end of the run.
    try {
        if (const Result<> opened = areas.use(orderTableFolder + QStringLiteral("best"), dbf::ShareMode::Shared);
            !opened)
            return Failure{cause + opened.cause()};
        areas.setIndex(orderTableFolder + QStringLiteral("xauftrnr.ntx"));
        dbf::Table& table = areas.current();
        const long value = orderNumberValue(cAuftrag);
        // The key follows the index type: a numeric index gets the value, a character index gets
        // it right-aligned in 6 characters, so "004711" is sought as two blanks and 4711.
        const bool found = table.indexIsNumeric()
                               ? table.seek(double(value))
                               : table.seek(QByteArray::number(qlonglong(value)).rightJustified(6, ' '));
        // An order not in the table gives empty fields, which checkRecipient turns into NoAddress
        // with an empty address.
        OrderRecord record;
        if (found) {
            record.ansp_ktoi = table.text(QStringLiteral("ansp_ktoi"));
            record.notiz = table.memo(QStringLiteral("notiz"));
        }
        return record;
    } catch (const std::exception& error) {
        return Failure{cause + QString::fromUtf8(error.what())};
    }
}

QByteArray addressAfterMarker(const QByteArray& note, bool listElement, bool& found) {
    qsizetype at = -1;
    qsizetype markerSize = 0;
    if (listElement) {
        // In a list both markers match in any case, "email:" before "e-mail:"; outside a list only
        // the exact "Email:" counts.
        const QByteArray lower = lower1252(note);
        at = lower.indexOf("email:");
        markerSize = 6;
        if (at < 0) {
            at = lower.indexOf("e-mail:");
            markerSize = 7;
        }
    } else {
        at = note.indexOf("Email:");
        markerSize = 6;
    }
    found = at >= 0;
    if (!found) return {};
    const qsizetype start = at + markerSize;
    const qsizetype cr = note.indexOf('\r', start);
    // A marker with no CR after it counts as found but yields an empty address, which replaces the
    // placeholder.
    if (cr < 0) return {};
    return withoutBlanks(note.mid(start, cr - start));
}

RecipientResult checkRecipient(const QByteArray& recipient, const QString& cAuftrag, bool listElement,
                               const Whitelist& whitelist, dbf::WorkAreas& areas, const QString& orderTableFolder) {
    // The whitelist sees the recipient before any look-up, so a placeholder not on it never
    // touches the table.
    if (!whitelist.passes(recipient)) return {Verdict::Quarantine, recipient};

    QByteArray address = recipient;
    if (recipient == "Email" || recipient == "Notiz") {
        const Result<OrderRecord> record = lookUpOrder(areas, orderTableFolder, cAuftrag);
        if (!record) return {Verdict::NoLookUp, recipient, record.cause()};
        if (recipient == "Email") {
            address = withoutBlanks(record->ansp_ktoi);
        } else {
            bool found = false;
            const QByteArray fromNote = addressAfterMarker(record->notiz, listElement, found);
            // Without a marker the address stays "Notiz" and fails the "@" test.
            if (found) address = fromNote;
        }
    }
    if (!address.contains('@')) return {Verdict::NoAddress, address};
    return {Verdict::Send, address};
}

}  // namespace sendwerk
