/*
 * Writes header fields as complete lines, each ending in CR LF. unstructuredField() first tries
 * foldPlain() on ASCII text, and otherwise joins base64 encoded words with folded().
 * addressField() picks bare words, one quoted string or encoded words for the display name. It
 * then appends the address in angle brackets, also through folded(). Both folders put the blank
 * before each word, so every continuation line starts with exactly one blank.
 */
#include "header_encoding.h"

#include <QByteArray>
#include <QList>

#include <cctype>

#include <vector>

namespace sendwerk::cmail {

namespace {

constexpr size_t maxLine = 78;
// 39 bytes give 52 base64 characters, a 64-character word: "Subject: " plus one word
// stays within maxLine.
constexpr qsizetype maxEncodedBytes = 39;

bool isPlainAscii(const QByteArray& utf8) {
    for (const char c : utf8) {
        // Signed chars make UTF-8 bytes negative, so c < 0x20 catches them along with tab and
        // other controls.
        if (c < 0x20 || c > 0x7e) return false;
    }
    // Text holding "=?" is encoded so that a reader cannot mistake it for an encoded word.
    return !utf8.contains("=?");
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Words joined by one blank, a line broken before a word that would pass maxLine.
std::string folded(const std::string& start, const std::vector<std::string>& words) {
    std::string out;
    std::string line = start;
    bool lineHasWord = false;
    for (const std::string& word : words) {
        // The first word on a line always stays there. Encoded words have at most 64 characters,
        // so "Subject:" plus a blank plus one word is 73.
        if (lineHasWord && line.size() + 1 + word.size() > maxLine) {
            out += line + "\r\n";
            line.clear();
        }
        // On a new line this blank is the folding blank, so unfolding restores exactly one blank
        // between words.
        line += ' ' + word;
        lineHasWord = true;
    }
    return out + line + "\r\n";
}

// Folds before blanks; false when a word is too long to fit any line.
bool foldPlain(const std::string& start, const QByteArray& value, std::string& out) {
    std::string line = start;
    bool lineHasText = false;
    // split(' ') keeps empty words for runs of blanks. "a  b" gives "a", "" and "b", whose pieces
    // " a", " " and " b" bring back both blanks.
    for (const QByteArray& word : value.split(' ')) {
        const std::string piece = ' ' + word.toStdString();
        // The line breaks only before a non-empty word on a line that already has text, so no
        // continuation line consists only of blanks.
        if (lineHasText && !word.isEmpty() && line.size() + piece.size() > maxLine) {
            out += line + "\r\n";
            line.clear();
        }
        line += piece;
        lineHasText = lineHasText || !word.isEmpty();
        // If a single word is still over maxLine after the fold, no fold can help. The caller then
        // switches to encoded words.
        if (line.size() > maxLine) return false;
    }
    out += line + "\r\n";
    return true;
}

std::vector<std::string> encodedWords(const QByteArray& utf8) {
    std::vector<std::string> words;
    qsizetype position = 0;
    do {
        qsizetype length = std::min(maxEncodedBytes, utf8.size() - position);
        // The chunk is shortened while the byte after it continues a character. For 20 "ü" (40
        // bytes), the first chunk would end at byte 39, a continuation byte, so it shrinks to 38
        // bytes, which is 19 whole characters.
        while (position + length < utf8.size() && length > 0 && isUtf8Continuation(utf8.at(position + length)))
            --length;
        words.push_back(("=?UTF-8?B?" + utf8.mid(position, length).toBase64() + "?=").toStdString());
        position += length;
    } while (position < utf8.size());
    return words;
}

// atext of RFC 5322 and blanks: a display name of these needs no quotes.
bool isAtomPhrase(const QByteArray& text) {
    static const QByteArray atextSpecials = "!#$%&'*+-/=?^_`{|}~ ";
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !atextSpecials.contains(c)) return false;
    // Text made only of blanks counts as no phrase and goes out quoted.
    return !text.trimmed().isEmpty();
}

std::string quotedString(const QByteArray& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Quote and backslash become quoted pairs. Everything else, including the comma of "Meier,
        // Dr. A.", stays inside the quotes.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

std::string unstructuredField(const std::string& name, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    const std::string start = name + ':';
    // The plain path keeps the text readable; a word too long for any line still falls back to
    // encoded words.
    if (isPlainAscii(utf8)) {
        std::string out;
        if (foldPlain(start, utf8, out)) return out;
    }
    return folded(start, encodedWords(utf8));
}

std::string addressField(const std::string& name, const MailAddress& address) {
    const std::string addrSpec = address.envelope().toUtf8().toStdString();
    const QByteArray display = address.name.toUtf8();
    if (display.isEmpty()) return folded(name + ':', {addrSpec});
    std::vector<std::string> words;
    if (!isPlainAscii(display)) {
        words = encodedWords(display);
    } else if (isAtomPhrase(display)) {
        // Empty words are dropped, so runs of blanks in an atom phrase collapse to one.
        for (const QByteArray& word : display.split(' '))
            if (!word.isEmpty()) words.push_back(word.toStdString());
    } else {
        // A quoted string is a single word and is never folded inside.
        words = {quotedString(display)};
    }
    // The address comes last as one word, so folding never splits it.
    words.push_back('<' + addrSpec + '>');
    return folded(name + ':', words);
}

}  // namespace sendwerk::cmail
