#include "config/editor_printing.h"

#include "print/printout.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

// Runs a page printout; the printer's name when it went out, a failure when the
// printing state reported a fault meanwhile (the report has told the operator why).
Result<QString> pagesPrintedOn(Printing& printing, const QString& printer, const std::function<void()>& printout) {
    const auto report = printing.report;
    QString fault;
    printing.report = [&report, &fault](const QString& cause) {
        fault = cause;
        if (report) report(cause);
    };
    printout();
    printing.report = report;
    if (!fault.isEmpty()) return Failure{fault};
    return printer;
}

}  // namespace

EditorPrinting editorPrintingFor(Shared& shared, Printing& printing) {
    return {[&shared, &printing](const QString& text) {
                return pagesPrintedOn(printing, printing.pagePrinterName, [&] { printPages(shared, printing, text); });
            },
            [&shared, &printing](const QString& text) -> Result<QString> {
                // In the office's page mode the text print goes to the page printer too.
                if (shared.cLPT == QLatin1String("LPTA"))
                    return pagesPrintedOn(printing, printing.pagePrinterName,
                                          [&] { printText(shared, printing, text); });
                // Characters the printer's code page lacks are told, but the text went out.
                printText(shared, printing, text);
                if (!printing.text.lastFailure().isEmpty()) return Failure{printing.text.lastFailure()};
                return printing.textPrinterName;
            }};
}

}  // namespace sendwerk
