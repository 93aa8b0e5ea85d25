// Rewriting a statement where it is not inside a quoted text or name: the
// bind markers of a native statement, the dialect's words that a backend
// spells otherwise.
#pragma once

#include <QString>

#include <functional>

namespace qor {

// Appends what stands for the characters of statement from at on to out
// and returns how many it used, or 0 to keep the character.
using OutsideQuotesRewrite = std::function<qsizetype(const QString &statement, qsizetype at, QString &out)>;

// Copies statement into the result; at each position outside quotes,
// rewrite is asked first.
QString RewriteOutsideQuotes(const QString &statement, const OutsideQuotesRewrite &rewrite);

} // namespace qor
