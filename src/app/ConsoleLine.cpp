// The console's form of the monitor messages.
#include "app/ConsoleLine.h"

#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"

#include <QRegularExpression>

namespace qor {

namespace {

bool isDocumentType(qint32 messType)
{
    return messType >= MonRecSend && messType <= MonXmlReceived;
}

// The lines of a text joined into one, each without the blanks around it.
QString oneLine(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString joined;
    // A lone carriage return breaks the console's line as well.
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    for (const QStringView part : QStringView(text).split(breaks, Qt::SkipEmptyParts)) {
        const QStringView trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Markup closes on itself; words are kept apart.
        if (!joined.isEmpty() && !(joined.endsWith(u'>') && trimmed.startsWith(u'<')))
            joined += u' ';
        joined += trimmed;
    }
    return joined;
}

QString stateText(const QString &name, const Variant &value)
{
    return name + QStringLiteral(" (") + value.toString() + u')';
}

// The text of a message at the detail level, schemas in full; null for
// none.
QString textOf(qint32 messType, const Variant &value, qint32 detail)
{
    if (detail <= 0 || value.isObject())
        return QString();
    switch (messType) {
    case MonCommState:
        return stateText(CommStateToStr(value), value);
    case MonLinkState:
        return stateText(LinkStateToStr(value), value);
    case MonRefNum:
        // The counters change with every record: worth a line only to one
        // who follows every detail.
        return detail >= ConsoleLine::FullDetail ? value.toString() : QString();
    default:
        break;
    }
    if (!MonClass::ShowsLine(messType, detail))
        return QString();
    const QString text = value.toString();
    if (isDocumentType(messType) && detail >= ConsoleLine::FullDetail)
        return text;
    return oneLine(text);
}

} // namespace

QString ConsoleLine::TypeName(qint32 messType)
{
    QString tag = GetMessTypeTag(messType).trimmed();
    if (tag.isEmpty())
        return QString::number(messType);
    if (tag.startsWith(u'<') && tag.endsWith(u'>') && tag.size() > 2)
        tag = tag.mid(1, tag.size() - 2);
    return tag;
}

QString ConsoleLine::SchemaName(const QString &text)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*<Schema\\s[^>]*?\\bname=\"([^\"]*)\""));
    const QRegularExpressionMatch m = schema.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ConsoleLine::Text(qint32 messType, const Variant &value, qint32 detail)
{
    const bool summed = detail > 0 && detail < FullDetail && isDocumentType(messType)
                        && MonClass::ShowsLine(messType, detail) && !value.isObject();
    const QString text = summed ? value.toString() : QString();
    const QString schema = summed ? SchemaName(text) : QString();
    if (schema.isNull()) {
        QString shown = textOf(messType, value, detail);
        if (!shown.isNull())
            m_lastSchema.clear();
        return shown;
    }
    if (schema == m_lastSchema)
        return QString();
    m_lastSchema = schema;
    return QStringLiteral("Schema ") + schema + QStringLiteral(" (") + QString::number(text.size())
           + QStringLiteral(" characters)");
}

QString ConsoleLine::Line(const QDateTime &at, const QString &objName, qint32 messType, const QString &text)
{
    return Line(at, objName, TypeName(messType) + u' ' + text);
}

QString ConsoleLine::Line(const QDateTime &at, const QString &objName, const QString &text)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral(" [") + objName
           + QStringLiteral("] ") + text;
}

} // namespace qor
