// Queue paths and format names on the broker's topics.
#include "mqtt/QueueAddress.h"

namespace qor {

namespace {

const QString kDirect = QStringLiteral("DIRECT=OS:");
const QString kPrivate = QStringLiteral("\\private$\\");

} // namespace

QString QueueAddress::topic() const
{
    return QStringLiteral("qor5/q/") + name;
}

QString QueueAddress::receiptTopic() const
{
    // A separate prefix keeps receipts apart from messages of the same queue name.
    return QStringLiteral("qor5/r/") + name;
}

QString QueueAddress::formatName() const
{
    return kDirect + host + kPrivate + name;
}

QueueAddress QueueAddress::parse(const QString &pathOrFormatName)
{
    // "DIRECT=OS:pc7\private$\orders" and the same path without the prefix both give host "pc7"
    // and name "ORDERS", hence the topic "qor5/q/ORDERS".
    QString path = pathOrFormatName.trimmed();
    if (path.startsWith(kDirect, Qt::CaseInsensitive))
        path = path.mid(kDirect.size());
    const int split = path.indexOf(kPrivate, 0, Qt::CaseInsensitive);
    // -1 means the private part is missing, 0 that the host is empty.
    if (split <= 0)
        return {};
    QueueAddress address;
    address.host = path.left(split);
    address.name = path.mid(split + kPrivate.size()).toUpper();
    // The backslash also rules out deeper paths.
    for (const QChar c : address.name + address.host)
        if (c == u'/' || c == u'+' || c == u'#' || c == u'\\' || c.unicode() < 0x20)
            return {};
    if (address.name.isEmpty())
        return {};
    return address;
}

} // namespace qor
