// Rewriting a statement outside its quotes.
#include "sqlite/SqlOutsideQuotes.h"

namespace qor {

// Walks the statement once, copying quoted stretches unchanged and offering the other characters
// to rewrite.
QString RewriteOutsideQuotes(const QString &statement, const OutsideQuotesRewrite &rewrite)
{
    QString out;
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            // The doubled quote in 'it''s' closes and reopens at once, so the text after it still
            // counts as quoted.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (const qsizetype used = rewrite(statement, i, out); used > 0) {
            // One less, because the loop adds one itself.
            i += used - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace qor
