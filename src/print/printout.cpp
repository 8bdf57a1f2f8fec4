/*
 * Drives a printout along one of two routes chosen by shared.cLPT. Page mode ("LPTA") draws onto a
 * PresentationSpace built from the page printer setting, and any other value goes through the text
 * device. Drucker_anW opens a printout, Sage, MemoDruck and FdrG place text by row and column,
 * NeueSeite starts a page, and Drucker_aus ends the printout and returns to the screen.
 * shared.nZei and shared.nSpa carry the position between these calls, and lSeiteLeer tells whether
 * the current page holds anything. printPages and printText wrap the whole open, write and close
 * sequence, and failures go to printing.report.
 */
#include "print/printout.h"

#include "platform/office_text.h"
#include "platform/settings.h"
#include "print/memo_lines.h"
#include "print/print_targets.h"
#include "print/printer_name.h"
#include "state/shared.h"

#include <QDate>

#include <cstdio>

namespace sendwerk {

namespace {

// Page layout: with printPages starting at row 2, the first line lands on row 3 and the 63rd on
// row 65. The 64th moves to row 2 of the next page.
const QString kPageMode = QStringLiteral("LPTA");
constexpr int kLineWidth = 80;
constexpr int kLastRow = 65;
constexpr int kFirstRowOfNextPage = 2;

// The default report, used until the program sets its own.
void toStandardError(const QString& cause) { std::fprintf(stderr, "sendwerk: %s\n", cause.toLocal8Bit().constData()); }

// False also in page mode when the device could not be made or startDoc failed, since Drucker_anW
// then leaves oPrinterPS empty.
bool pagePrintout(const Shared& shared, const Printing& printing) {
    return shared.cLPT == kPageMode && printing.oPrinterPS != nullptr;
}

// The standard text form of a value written by Sage.
QString textForm(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QStringLiteral("  .  .  ");
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

// A lone CR or a lone LF is enough to send the text to MemoDruck.
bool hasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

}  // namespace

// The device maker reads commandTimeLimit and whileWaiting through this each time it is called, so
// values set after construction apply. The captured this means a Printing must not be moved.
Printing::Printing(const Settings& settings)
    : Printing(PrinterDeviceMaker(), TextPrinterPort{settings.textPrinter, settings.textCodePage}) {
    pagePrinterName = printerName(settings.pagePrinter);
    makeDevice = [this, pagePrinter = settings.pagePrinter](const QString& name) {
        return makePrinterDevice(pagePrinter, name, commandTimeLimit, [this] {
            if (whileWaiting) whileWaiting();
        });
    };
}

// The page printer's name starts as that of an empty setting, "Standarddrucker".
Printing::Printing(PrinterDeviceMaker maker, TextPrinterPort textPrinter)
    : text(textPrinter),
      makeDevice(std::move(maker)),
      pagePrinterName(printerName({})),
      textPrinterName(printerName(textPrinter.target)),
      report(toStandardError) {
    // The text device tells and waits through the printout's own hooks, which the
    // program may set after construction.
    text.report = [this](const QString& cause) {
        // Checked at call time, so the program may set or clear report later.
        if (report) report(cause);
    };
    text.whileWaiting = [this] {
        if (whileWaiting) whileWaiting();
    };
    text.commandTimeLimit = commandTimeLimit;
}

// With nP 1 the text device echoes to the printer instead of the console. Otherwise page mode
// builds the device and starts the document. Always returns true, even when that failed and was
// reported.
bool Drucker_anW(Shared& shared, Printing& printing, int nP) {
    const std::optional<int> orientation = printing.nOrientierung;
    if (shared.cLPT == kPageMode) {
        if (nP == 1) {
            printing.text.setPrinterEcho(true);
            printing.text.setConsoleEcho(false);
        } else {
            shared.cLPTSCR = QStringLiteral("P");
            // PrinterPS reports its own failure and yields null, which skips startDoc below.
            printing.oPrinterPS = PrinterPS(printing, QString(), orientation);
            printing.oFont = std::make_unique<PageFont>();
            if (printing.oPrinterPS) {
                const Result<> started = printing.oPrinterPS->device()->startDoc();
                if (!started) {
                    if (printing.report) printing.report(started.cause());
                    printing.oPrinterPS.reset();
                }
            }
        }
    } else {
        printing.text.setPrinterPosition(0, 0);
        if (nP == 1) {
            printing.text.setPrinterEcho(true);
            printing.text.setConsoleEcho(false);
        } else {
            printing.text.setDevice(TextDevice::Device::Printer);
            printing.text.setPrinter(QStringLiteral("LPT1"));
        }
    }
    // A fresh printout starts on an empty page, so a NeueSeite before any text ejects nothing.
    shared.lSeiteLeer = true;
    return true;
}

// Always returns true. An endDoc failure is reported, not returned.
bool Drucker_aus(Shared& shared, Printing& printing) {
    if (pagePrintout(shared, printing)) {
        const Result<> ended = printing.oPrinterPS->device()->endDoc();
        if (!ended && printing.report) printing.report(ended.cause());
        // The device is detached and destroyed before the space itself is reset.
        DestroyDevice(printing.oPrinterPS.get());
        printing.text.setDevice(TextDevice::Device::Screen);
        shared.cLPTSCR = QStringLiteral("S");
        printing.oPrinterPS.reset();
    } else {
        // The text route ejects the last page only when something was written on it.
        if (!shared.lSeiteLeer) NeueSeite(shared, printing);
        printing.text.setPrinter(QString());
        printing.text.setPrinterEcho(false);
        printing.text.setConsoleEcho(true);
        printing.text.setDevice(TextDevice::Device::Screen);
    }
    shared.lSeiteLeer = true;
    return true;
}

// Only a page with content is ended: a new device page in page mode, an eject on LPT1, and nothing
// on other ports. In every case the page counts as empty afterwards.
bool NeueSeite(Shared& shared, Printing& printing) {
    if (!shared.lSeiteLeer) {
        if (pagePrintout(shared, printing))
            printing.oPrinterPS->device()->newPage();
        else if (shared.cLPT == QLatin1String("LPT1"))
            printing.text.eject();
    }
    shared.lSeiteLeer = true;
    return true;
}

// The name is passed through to the device maker. Without a maker, or when it fails, the result is
// null, and the failure is reported.
std::unique_ptr<PresentationSpace> PrinterPS(Printing& printing, const QString& cPrinterObjectName,
                                             std::optional<int> nOrientierung) {
    if (!printing.makeDevice) return nullptr;
    Result<std::unique_ptr<PrinterDevice>> device = printing.makeDevice(cPrinterObjectName);
    if (!device) {
        if (printing.report) printing.report(device.cause());
        return nullptr;
    }
    (*device)->setOrientation(nOrientierung.value_or(1));
    return std::make_unique<PresentationSpace>(std::move(*device));
}

// Does nothing for a null space or one whose device is already detached.
void DestroyDevice(PresentationSpace* oPS) {
    if (!oPS || !oPS->device()) return;
    std::unique_ptr<PrinterDevice> released = oPS->detachDevice();
    released.reset();
}

// Row and column are stored first because FdrG and MemoDruck read the position from shared.
// Multi-line text starts one row below nRow: Sage(10, 20, "Oben\r\nUnten") puts its lines on rows
// 11 and 12.
bool Sage(Shared& shared, Printing& printing, int nRow, int nCol, const QVariant& cSay) {
    shared.nZei = nRow;
    shared.nSpa = nCol;
    if (shared.cLPTSCR == QLatin1String("S") || shared.cLPT != kPageMode) {
        printing.text.sayAt(nRow, nCol, textForm(cSay));
    } else {
        const QString text = textForm(cSay);
        if (!hasLineBreak(text)) {
            FdrG(shared, printing.oPrinterPS.get(), printing.oFont.get(), text, 1, shared.aFonts);
            shared.lSeiteLeer = false;
        } else {
            MemoDruck(shared, printing.oPrinterPS.get(), printing.oFont.get(), text, 1,
                      {QStringLiteral("11.CONSOLAS")});
        }
    }
    return true;
}

// Always returns ".". With no device it draws nothing. Each line of at most 80 characters from
// memoLines goes one row below the previous one, at the starting column.
QString MemoDruck(Shared& shared, PresentationSpace* oPrinterPS, PageFont* oFont, const QString& cString, int nTFont,
                  const QStringList& aSchrift) {
    if (!oPrinterPS || !oPrinterPS->device()) return QStringLiteral(".");
    const int startColumn = shared.nSpa;
    int row = shared.nZei;
    const QStringList lines = memoLines(cString, kLineWidth);
    for (const QString& line : lines) {
        ++row;
        shared.nZei = row;
        shared.nSpa = startColumn;
        // Past row 65 the device starts a new page and the line lands on row 2.
        if (shared.nZei > kLastRow) {
            oPrinterPS->device()->newPage();
            row = kFirstRowOfNextPage;
            shared.nZei = row;
        }
        // Trailing blanks are dropped, so they never widen the drawn line.
        FdrG(shared, oPrinterPS, oFont, withoutTrailingBlanks(line), nTFont, aSchrift);
    }
    return QStringLiteral(".");
}

// The list used when the caller passes no font list. nFont 1 selects its first entry.
const QStringList& builtInPrintFonts() {
    static const QStringList fonts = {
        QStringLiteral("12.Courier New"),     QStringLiteral("12.Arial"),
        QStringLiteral("12.Times New Roman"), QStringLiteral("12.Courier New Fett"),
        QStringLiteral("12.Arial Fett"),      QStringLiteral("12.Times New Roman Fett"),
        QStringLiteral("12.Arial Kursiv"),    QStringLiteral("12.Times New Roman Kursiv"),
    };
    return fonts;
}

// y counts down from the top of the printable area: y = (top - bottom) - nPoffY - nZei *
// rowHeight, and x = nPoffX + left + nSpa * columnWidth. Non-zero nPPS and nPPZ override the
// font's cell size.
PenPosition FdrG(Shared& shared, PresentationSpace* oPrinterPS, PageFont* oFont, const QString& cText, int nFont,
                 const QStringList& aSettings) {
    if (!oPrinterPS || !oPrinterPS->device()) return {};
    const PaperSize paper = oPrinterPS->device()->paperSize();
    const QStringList& fonts = aSettings.isEmpty() ? builtInPrintFonts() : aSettings;
    PageFont scratch;
    PageFont& font = oFont ? *oFont : scratch;
    // nFont is 1-based, and an index out of range falls back to the first name. The font is
    // created for this one string and released after drawing.
    font.create(fonts.value(nFont - 1, fonts.value(0)));
    oPrinterPS->setFont(&font);

    const QSize cell = oPrinterPS->characterCell();
    // At least 1, since both values divide below.
    const int columnWidth = shared.nPPS != 0 ? shared.nPPS : std::max(1, cell.width());
    const int rowHeight = shared.nPPZ != 0 ? shared.nPPZ : std::max(1, cell.height());
    const int printableHeight = paper.top - paper.bottom;
    const int y = printableHeight - shared.nPoffY - int(double(shared.nZei) * rowHeight);
    const int x = shared.nPoffX + paper.left + int(double(shared.nSpa) * columnWidth);

    oPrinterPS->drawString(QPoint(x, y), cText);
    const PenPosition pen = oPrinterPS->concatenationPoint(cText);
    oPrinterPS->setFont(nullptr);
    font.release();

    // The pen's end is turned back into a row and column by integer division, so the next call
    // continues where this text ended, rounded down to whole cells.
    shared.nZei = (printableHeight - shared.nPoffY - y - pen.y()) / rowHeight;
    shared.nSpa = (x + pen.x() - shared.nPoffX - paper.left) / columnWidth;
    return pen;
}

// Forces page mode only for this printout and restores cLPT afterwards. It starts at row 2, column
// 10, and MemoDruck moves down before each line, so text begins on row 3.
void printPages(Shared& shared, Printing& printing, const QString& text) {
    const QString saved = shared.cLPT;
    shared.cLPT = kPageMode;
    shared.nZei = 2;
    shared.nSpa = 10;
    Drucker_anW(shared, printing, 2);
    MemoDruck(shared, printing.oPrinterPS.get(), printing.oFont.get(), withoutTrailingBlanks(text), 1,
              {QStringLiteral("10.COURIER NEW")});
    Drucker_aus(shared, printing);
    shared.cLPT = saved;
}

// Follows whatever route cLPT selects. In text mode the text lands at row 2, column 10.
void printText(Shared& shared, Printing& printing, const QString& text) {
    Drucker_anW(shared, printing, 2);
    Sage(shared, printing, 2, 10, text);
    Drucker_aus(shared, printing);
}

}  // namespace sendwerk
