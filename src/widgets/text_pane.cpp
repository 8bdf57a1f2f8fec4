/*
 * Keeps the text in the editor's document with plain LF breaks and adds CR LF only at the edges:
 * setData() strips CR, while data(), markedText() and mark() convert back. Every program change
 * ends in programChanged(), which clears the modified flag, so a set flag later means the operator
 * typed. setAside() and showAgain() swap whole documents instead of reloading text, and any
 * setData() or line edit in between drops the document set aside.
 */
#include "widgets/text_pane.h"

#include "widgets/fonts.h"
#include "widgets/palette.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace sendwerk {
namespace {

QString toCrLf(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Position in the CR LF text of document position `pos` (both from 0).
int crLfPosition(const QString& plain, int pos) { return pos + int(plain.left(pos).count(u'\n')); }

}  // namespace

TextPane::TextPane(QWidget* parent, const QString& compoundFont) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(fontFromCompoundName(compoundFont));
    QPalette p = palette();
    p.setColor(QPalette::Base, paletteColor(colour::EntryFieldBackground));
    setPalette(p);
}

// Dropping the set-aside document first makes a later showAgain() return false.
void TextPane::setData(const QString& text) {
    forgetAside();
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    programChanged();
}

QString TextPane::data() {
    const QString text = toCrLf(toPlainText());
    if (link_.set) link_.set(text);
    return text;
}

template <typename Edit>
void TextPane::editDocument(Edit&& edit) {
    forgetAside();
    QTextDocument* document = this->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    edit(*document, cursor);
    document->setUndoRedoEnabled(undo);
    programChanged();
}

void TextPane::programChanged() { document()->setModified(false); }

void TextPane::setAside() {
    QTextDocument* shown = document();
    // Swapping would lose text typed since the last program change, so the pane is just emptied
    // and nothing is kept; showAgain() then returns false.
    if (shown->isModified()) return setData(QString());
    if (!spare_) {
        spare_ = new QTextDocument(this);
        // The editor only takes documents with a plain-text layout; the spare is made once and
        // reused each round.
        spare_->setDocumentLayout(new QPlainTextDocumentLayout(spare_));
    }
    QTextDocument* empty = std::exchange(spare_, nullptr);
    empty->clear();  // it may have been typed into while it was shown
    empty->setDefaultFont(shown->defaultFont());
    forgetAside();
    // The editor deletes the document it made itself when it shows another.
    shown->setParent(this);
    aside_ = shown;
    display(empty);
}

bool TextPane::showAgain() {
    if (!aside_) return false;
    // The empty document becomes the spare again, to be cleared by the next setAside().
    spare_ = document();
    display(std::exchange(aside_, nullptr));
    return true;
}

void TextPane::display(QTextDocument* document) {
    setDocument(document);
    programChanged();
}

void TextPane::forgetAside() { delete std::exchange(aside_, nullptr); }

void TextPane::insertInLine(int line, int column, const QString& text) {
    editDocument([&](QTextDocument& document, QTextCursor& cursor) {
        const QTextBlock block = document.findBlockByNumber(std::clamp(line, 0, document.blockCount() - 1));
        // block.length() counts the line break, so length() - 1 is the end of the text: column 99
        // on "b.ausg" (length 7) inserts at 6. Lines outside the range clamp to the first or last
        // line.
        cursor.setPosition(block.position() + std::clamp(column, 0, block.length() - 1));
        cursor.insertText(text);
    });
}

void TextPane::insertLine(int line, const QString& text) {
    editDocument([&](QTextDocument& document, QTextCursor& cursor) {
        // Past the last line the text gets a break before it; otherwise it goes in before line
        // `line`, which moves down. In "x\n" (two blocks) appending "c" gives "x\n\nc".
        if (line >= document.blockCount()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(u'\n' + text);
            return;
        }
        cursor.setPosition(document.findBlockByNumber(std::max(line, 0)).position());
        cursor.insertText(text + u'\n');
    });
}

void TextPane::appendLine(const QString& text) { insertLine(document()->blockCount(), text); }

void TextPane::removeLine(int line) {
    editDocument([&](QTextDocument& document, QTextCursor& cursor) {
        if (line < 0 || line >= document.blockCount()) return;
        const QTextBlock block = document.findBlockByNumber(line);
        // The line and the break after it; the last line takes the break before it.
        const bool last = !block.next().isValid();
        const int from = last && line > 0 ? block.position() - 1 : block.position();
        const int to = last ? block.position() + block.length() - 1 : block.next().position();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

void TextPane::refresh() {
    // setData() never writes through the link, so refreshing does not store anything back.
    if (link_.get) setData(link_.get());
}

std::pair<int, int> TextPane::mark() const {
    const QTextCursor c = textCursor();
    const QString plain = toPlainText();
    // Each LF before a position adds one CR: a selection 11..33 after "first line\n" gives first
    // 13 and last 34. With no selection start equals end, so first is last + 1.
    const int first = crLfPosition(plain, c.selectionStart()) + 1;
    const int last = crLfPosition(plain, c.selectionEnd());
    return {first, last};
}

QString TextPane::markedText() const { return toCrLf(textCursor().selectedText()); }

}  // namespace sendwerk
