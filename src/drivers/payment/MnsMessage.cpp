// The MNS messages as text.
#include "drivers/payment/MnsMessage.h"

#include "monitor/Masking.h"

namespace qor {

namespace {

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'&')
            out += QStringLiteral("&#38;");
        else if (c == u'<')
            out += QStringLiteral("&#60;");
        else if (c == u'"')
            out += QStringLiteral("&#34;");
        else
            out += c;
    }
    return out;
}

} // namespace

MnsMessage::MnsMessage(const QString &root, const Attributes &rootAttributes)
    : m_root(root)
    , m_rootAttributes(rootAttributes)
{
}

QString MnsMessage::element(const QString &name, const Attributes &attributes, bool empty)
{
    QString text = QLatin1Char('<') + name;
    for (const auto &[attribute, value] : attributes)
        text += QLatin1Char(' ') + attribute + QStringLiteral("=\"") + escaped(value) + QLatin1Char('"');
    return text + (empty ? QStringLiteral("/>") : QStringLiteral(">"));
}

void MnsMessage::add(const QString &name, const Attributes &attributes)
{
    m_children += element(name, attributes, true);
}

QString MnsMessage::text() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + element(m_root, m_rootAttributes, false)
           + m_children + QStringLiteral("</") + m_root + QLatin1Char('>');
}

QString MnsMessage::Attr(const QString &message, const QString &name, bool trim)
{
    if (name.isEmpty())
        return QString();
    const QString opening = name + QStringLiteral("=\"");
    const qsizetype at = message.indexOf(opening);
    if (at < 0)
        return QString();
    const qsizetype from = at + opening.size();
    const qsizetype to = message.indexOf(u'"', from);
    if (to < 0)
        return QString();
    const QString value = message.mid(from, to - from);
    return trim ? value.trimmed() : value;
}

QString MnsMessage::ReceiptText(const QString &value)
{
    QString text = value;
    text.remove(QStringLiteral("&#xD;"));
    text.replace(QStringLiteral("&#xA;"), QStringLiteral("\n"));
    return text;
}

QString MnsMessage::Masked(const QString &message)
{
    static const std::pair<const char *, qint32> fields[] = {
        {"TrackData", FieldMaskTrackData}, {"Track2Data", FieldMaskTrackData}, {"CardValid", FieldMaskDate},
        {"CardNumber", FieldMaskKeepLast}, {"ControlReceipt", FieldMaskDigits}, {"CustomerReceipt", FieldMaskDigits}};
    QString text = message;
    for (const auto &[name, kind] : fields) {
        const QString value = Attr(text, QLatin1String(name));
        if (!value.isEmpty())
            text = MaskInText(text, value, kind, QString(), QStringLiteral("D="), QStringLiteral("X"), 25, 33);
    }
    return text;
}

} // namespace qor
