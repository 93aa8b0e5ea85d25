// The cpos XML messages of the c.a.r.u.s. payment server: one document a
// message, the root "cpos:message" with its message number, one message
// element under it and the data elements, each with its value as text, under
// that. Written in the order the fields are added; read in memory, nothing of
// a message (card data above all) goes anywhere else.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace qor {

class CposMessage
{
public:
    // The namespace the prefix "cpos" stands for in every message.
    static const QString Namespace;

    // A message to write: its type ("processtrxreq") and number.
    CposMessage(const QString &type, qint32 msgNum);
    // Reads a message; nothing when the text is no XML document whose root
    // is "cpos:message".
    static std::optional<CposMessage> parse(const QString &text);

    // The message type without the prefix; empty when the root holds no
    // element.
    QString type() const { return m_type; }
    void add(const QString &element, const QString &value);
    // The text of the data element (without the prefix); nothing when the
    // message has none.
    std::optional<QString> value(const QString &element) const;
    // A posactack: whether it holds "cpos:SetAID", and the texts of its
    // "cpos:AppData" elements.
    bool hasApplicationSet() const { return m_hasAppSet; }
    QStringList applications() const { return m_applications; }
    QString text() const;

    // The message with card numbers, expiry dates, tracks and receipts
    // masked (cardholder receipts only when asked); nothing when it is no
    // cpos message with a message element.
    static std::optional<QString> masked(const QString &text, bool cardholderReceipt);

private:
    CposMessage() = default;

    QString m_type;
    qint32 m_msgNum = 0;
    QList<std::pair<QString, QString>> m_fields;
    bool m_hasAppSet = false;
    QStringList m_applications;
};

} // namespace qor
