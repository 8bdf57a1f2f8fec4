// Writes the header fields that carry the office's texts the way RFC 5322 and RFC 2047
// want them, with every line within 78 characters:
// - unstructuredField() (the Subject): plain ASCII text is folded before a blank, so
//   unfolding gives back exactly the text; anything else (umlauts, "€", control
//   characters, a "=?" that a reader could take for an encoded word, a word too long to
//   fold) goes out as UTF-8 "B" encoded words, split only between characters.
// - addressField() (From, To, Reply-To, Disposition-Notification-To): the display name
//   as it is when it is a plain phrase, as a quoted string when it holds specials ("Büro,
//   Nord" has a comma), as encoded words when it holds more than ASCII; the address
//   itself always as it is, never encoded (RFC 2047 §5 forbids encoded words in an
//   address, and a reply-all would go to that literal). Its local part is UTF-8 only for
//   a mail that goes out with SMTPUTF8 (RFC 6532).
//
// We write these fields ourselves because vmime 0.9.2 folds after a blank and adds one,
// so a long subject arrives with a doubled blank, and puts a local part with umlauts
// into an encoded word.
#pragma once

#include "mail_address.h"

#include <QString>

#include <string>

namespace sendwerk::cmail {

// The whole field, "Name: value" with CR LF after each line.
std::string unstructuredField(const std::string& name, const QString& value);
std::string addressField(const std::string& name, const MailAddress& address);

}  // namespace sendwerk::cmail
