// "1 Auftrag", "3 Aufträge": the command's counts of orders in German grammar.
#pragma once

#include <QString>

namespace sendwerk::senden {

inline QString orderCount(qsizetype n) {
    return n == 1 ? QStringLiteral("1 Auftrag") : QStringLiteral("%1 Aufträge").arg(n);
}

}  // namespace sendwerk::senden
