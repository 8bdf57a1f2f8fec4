/*
 * Loads and saves the editor's text. editorTextFor takes the caller's text when there is any, or
 * else reads the file (a missing one counts as empty), decodes it from Windows-1252 and appends
 * cNeu. saveEditorText encodes first and refuses the whole save on any unmappable character. Only
 * then does it write the file, with mode 0600 when holdsPassword says so.
 */
#include "config/editor_file.h"

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "queue/connection_data.h"

namespace sendwerk {
namespace {

// Each character once, with its code, as the operator may not see it in the text.
QString describeCharacters(const QString& characters) {
    // Duplicates are dropped, and the order of first appearance is kept. For example, "→x→" has no
    // entry for x; if x has a place in Windows-1252 but → has none, only „→“ (U+2192) is listed,
    // once. The code is upper-case hex, padded to at least four digits.
    QStringList named;
    for (const char32_t c : characters.toUcs4()) {
        const QString code = QString::number(quint32(c), 16).toUpper().rightJustified(4, u'0');
        const QString one = QStringLiteral("„%1“ (U+%2)").arg(QString::fromUcs4(&c, 1), code);
        if (!named.contains(one)) named << one;
    }
    return named.join(QStringLiteral(", "));
}

}  // namespace

Result<QString> editorTextFor(const FileSystem& files, const QString& cDatei, const QString& aText,
                              const QString& cNeu) {
    // A non-empty aText skips the file altogether, so a file that cannot be read does not matter
    // then.
    if (!aText.isEmpty()) return aText;
    const Result<QByteArray> content = files.readOrEmpty(cDatei);
    // A missing file reads as empty, so the text is cNeu alone.
    if (content) return decode1252(*content) + cNeu;
    return Failure{QStringLiteral("Die Datei wird nicht geöffnet, denn sie kann nicht gelesen werden (ein "
                                  "Speichern würde sie ersetzen): ") +
                   content.cause()};
}

Result<void> saveEditorText(const FileSystem& files, const QString& cDatei, const QString& text) {
    const Encoded encoded = encode1252(text);
    // This check comes before any write, so a refused save leaves the file as it was.
    if (!encoded.complete())
        return Failure{QStringLiteral("Der Text wurde nicht gespeichert. Diese Zeichen kann die Datei %1 nicht "
                                      "aufnehmen (Windows-1252): %2")
                           .arg(cDatei, describeCharacters(encoded.unmappable))};
    // The connection data hold the password: for their owner's eyes only.
    const std::optional<mode_t> mode = holdsPassword(cDatei) ? std::optional<mode_t>(0600) : std::nullopt;
    if (const Result<> written = files.writeWhole(cDatei, encoded.bytes, mode); !written.ok())
        return Failure{QStringLiteral("Der Text wurde nicht gespeichert: ") + written.cause()};
    return {};
}

}  // namespace sendwerk
