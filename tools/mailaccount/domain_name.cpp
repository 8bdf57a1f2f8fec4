/*
 * Converts a domain as typed into its ASCII form: a name that is already ASCII passes through
 * untouched, any other goes through libidn2, and isHostName then checks the libidn2 output label
 * by label.
 */
#include "mailaccount/domain_name.h"

#include <QStringList>

#include <idn2.h>

#include <cstdlib>

namespace sendwerk::mailaccount {

namespace {

// libidn2 lets empty labels and ASCII other than letters, digits and hyphens through
// (and with its STD3 flag drops them silently: "mü ller" would become "müller").
bool isHostName(const QString& ascii) {
    const QStringList labels = ascii.split(u'.');
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // An empty label is allowed only as the last of several labels, as in the trailing dot of
        // "example.de.". So "", "a..b" and ".de" are refused.
        if (labels[i].isEmpty() && !(i == labels.size() - 1 && i > 0)) return false;
        for (const QChar c : labels[i])
            if (!(c.isLetterOrNumber() || c == u'-')) return false;
    }
    return true;
}

}  // namespace

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f) return false;
    return true;
}

Result<QString> asciiDomain(const QString& domain) {
    if (isAscii(domain)) return domain;
    char* converted = nullptr;
    // libidn2 allocates `converted`; it is copied into a QString and freed before the label check,
    // so the refusal below cannot leak it.
    const int rc = idn2_to_ascii_8z(domain.toUtf8().constData(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) {
        return Failure{QStringLiteral("Die Domain \"%1\" lässt sich nicht in ihre ASCII-Form (IDNA) umwandeln: %2")
                           .arg(domain, QString::fromUtf8(idn2_strerror(rc)))};
    }
    const QString ascii = QString::fromLatin1(converted);
    idn2_free(converted);
    if (!isHostName(ascii))
        return Failure{QStringLiteral("Die Domain \"%1\" lässt sich nicht in ihre ASCII-Form (IDNA) umwandeln: "
                                      "ein leerer Teil oder ein Zeichen außer Buchstaben, Ziffern und Bindestrich")
                           .arg(domain)};
    return ascii;
}

}  // namespace sendwerk::mailaccount
