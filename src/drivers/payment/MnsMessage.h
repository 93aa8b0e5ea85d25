// The XML messages of the payment-terminal server and the courtesy-card
// system, as text: a message is written as one line, the declaration and
// then one root element whose children are empty elements with their
// attributes in a fixed order; what comes back is read attribute by
// attribute from the raw text, as the server's own messages are not always
// well-formed documents. The card data of a message is masked here too.
#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace qor {

class MnsMessage
{
public:
    using Attributes = QList<std::pair<QString, QString>>;

    // A message whose root element has these attributes.
    MnsMessage(const QString &root, const Attributes &rootAttributes);
    // An empty child element, after the ones added before.
    void add(const QString &element, const Attributes &attributes);
    QString text() const;

    // The value of the first attribute of that name (also where it ends a
    // longer name) up to the next quotation mark; empty when there is none.
    static QString Attr(const QString &message, const QString &name, bool trim = true);
    // A receipt as printed: the carriage-return references removed, the
    // line-feed ones made line feeds (pages stay separated by form feeds).
    static QString ReceiptText(const QString &value);
    // The message with track data, card numbers, expiry dates and receipts
    // masked.
    static QString Masked(const QString &message);

private:
    static QString element(const QString &name, const Attributes &attributes, bool empty);

    QString m_root;
    Attributes m_rootAttributes;
    QString m_children;
};

} // namespace qor
