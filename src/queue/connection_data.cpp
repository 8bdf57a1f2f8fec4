/*
 * Reads the mail account's connection file into six values and offers the related helpers. The
 * text first gets a CR before each lone LF, then is split on CR LF into lines wrapped at 80 bytes.
 * The first six lines, without trailing blanks, become the data. The line count is kept, so
 * shortfall can say how many values were found.
 */
#include "queue/connection_data.h"

#include <QList>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/office_text.h"

namespace sendwerk {

namespace {

constexpr int kLineWidth = 80;

// The lines of a CR LF text, a long line wrapped at the line width; a line break at
// the very end starts no further line.
QList<QByteArray> wrappedLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf("\r\n", start);
        // next is taken before end is clamped; a last line without a break then moves start to the
        // text's size and ends the loop.
        const qsizetype next = end < 0 ? text.size() : end + 2;
        if (end < 0) end = text.size();
        QByteArray line = text.mid(start, end - start);
        // do-while, so an empty line between two breaks still yields one empty line; a 170-byte
        // line yields lines of 80, 80 and 10 bytes.
        do {
            lines.append(line.left(kLineWidth));
            line.remove(0, kLineWidth);
        } while (!line.isEmpty());
        start = next;
    }
    return lines;
}

}  // namespace

QByteArray normaliseLineBreaks(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.count('\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An LF at position 0 gets no CR, since there is no byte before it to inspect; an existing
        // CR LF stays as it is.
        if (text[i] == '\n' && i > 0 && text[i - 1] != '\r') out.append('\r');
        out.append(text[i]);
    }
    return out;
}

ConnectionRead parseConnectionData(const QByteArray& fileText) {
    const QList<QByteArray> lines = wrappedLines(normaliseLineBreaks(fileText));
    ConnectionRead read;
    read.valueCount = int(lines.size());
    // Fewer than six lines leave data empty but keep valueCount for the shortfall text.
    if (lines.size() < 6) return read;
    read.data = ConnectionData{withoutTrailingBlanks(lines[0]), withoutTrailingBlanks(lines[1]),
                               withoutTrailingBlanks(lines[2]), withoutTrailingBlanks(lines[3]),
                               withoutTrailingBlanks(lines[4]), withoutTrailingBlanks(lines[5])};
    return read;
}

ConnectionRead readConnectionData(const QString& cDatver, const FileSystem& files) {
    const Result<QByteArray> text = files.readOrEmpty(cDatver + QStringLiteral("CMail\\Verbindung.dat"));
    // Only a read failure sets unreadable; a missing file arrives as empty text and gives zero
    // values.
    if (!text) return {.unreadable = text.cause()};
    return parseConnectionData(*text);
}

QString ConnectionRead::shortfall() const {
    if (!unreadable.isEmpty()) return QStringLiteral("Verbindungsdaten nicht lesbar: ") + unreadable;
    return QStringLiteral("Verbindungsdaten unvollständig: %1 von 6 Werten in CMail\\Verbindung.dat").arg(valueCount);
}

Result<QByteArray> connectionTextForEditing(const QString& cDatver, const FileSystem& files) {
    const Result<QByteArray> text = files.readOrEmpty(cDatver + QStringLiteral("CMail\\Verbindung.dat"));
    if (!text) return Failure{text.cause()};
    return normaliseLineBreaks(*text);
}

bool holdsPassword(const QString& path) {
    const QString name =
        path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    return name.compare(QStringLiteral("Verbindung.dat"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("Verbindungs.daten"), Qt::CaseInsensitive) == 0;
}

}  // namespace sendwerk
