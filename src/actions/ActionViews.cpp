// Masked and card-data views of actions. The masking itself is that of the
// monitor's action-text masking, so that a monitor line and a view of the
// same action are masked alike.
#include "actions/ActionViews.h"

#include "core/ValueTests.h"
#include "monitor/ActionTextMasking.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

const QString WsFields[] = {QStringLiteral("WSNum"), QStringLiteral("SalesOutlet"), QStringLiteral("UserID")};

QString attributeText(const QString &name, const Variant &value)
{
    return name + QStringLiteral("=\"") + value.toString() + QLatin1Char('"');
}

bool hasAny(const XmlDocClass &doc, const QString &schemaName, std::initializer_list<const char *> fields)
{
    for (const char *field : fields) {
        if (SchemaHasAttr(doc, schemaName, QLatin1String(field)))
            return true;
    }
    return false;
}

} // namespace

QString GetMaskedXml(const XmlDocClass &doc)
{
    try {
        // A document of a root element alone (no declaration, no content)
        // reads the same indented and on one line, as attribute values keep
        // their tabs and line breaks as references. Its one-line text, which
        // the document keeps for the next reader that writes it so (the
        // hand-over of a received record does), then serves for both.
        const QString oneLine = doc.Xml(false, true);
        if (oneLine.startsWith(u'<') && oneLine.indexOf(u'<', 1) < 0)
            return MaskCardActionText(oneLine);
        return MaskCardActionText(doc.Xml(true, true));
    } catch (...) {
        return QString::fromUtf16(kMaskedActionText);
    }
}

QString GetMaskedXml(const QString &actionText)
{
    return MaskCardActionText(actionText);
}

QString GetMaskedXml(const QStringList &texts)
{
    if (texts.isEmpty())
        return QString::fromUtf16(kMaskedActionText);
    const QString &action = texts.last();
    const QString masked = MaskCardActionText(action);
    if (masked == QStringView(kMaskedActionText) && action != masked)
        return masked;
    QString whole = texts.first();
    if (!action.isEmpty())
        whole.replace(action, masked);
    return whole;
}

QString GetMaskedXml(const Variant &action)
{
    if (action.isText())
        return GetMaskedXml(action.toString());
    if (action.isArray()) {
        QStringList texts;
        for (const Variant &element : action.elements()) {
            if (!element.isText())
                return QString::fromUtf16(kMaskedActionText);
            texts.append(element.toString());
        }
        return GetMaskedXml(texts);
    }
    return QString::fromUtf16(kMaskedActionText);
}

std::optional<QString> GetTextAttrVal(const QString &xmlText, const QString &attrName)
{
    if (attrName.isEmpty())
        return std::nullopt;
    // The whole name: after the tag's name or a blank, followed by "=".
    const QRegularExpression attribute(QStringLiteral("(?:^|[\\s<])") + QRegularExpression::escape(attrName)
                                       + QStringLiteral("\\s*=\\s*\""));
    const QRegularExpressionMatch match = attribute.match(xmlText);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype start = match.capturedEnd();
    const qsizetype end = xmlText.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        throw RaisedError(Xml_Parse, QStringLiteral("XmlLogicModule/GetTextAttrVal/"),
                          QStringLiteral("The value of the attribute ") + attrName
                              + QStringLiteral(" has no closing double quote"));
    return xmlText.mid(start, end - start);
}

qint32 GetCardDataMask(const XmlDocClass &doc)
{
    qint32 bits = CardData_None;
    bool cardSchemas = false;
    bool roomReceipts = false;
    const qint32 count = doc.SchemaItemNum();
    for (qint32 i = 0; i < count && bits != (CardData_Incoming | CardData_Outgoing); ++i) {
        const QString name = doc.GetSchemaName(i);
        const bool printsReceipts = hasAny(doc, name, {"ClearText"}) && hasAny(doc, name, {"PrinterPort"});
        if (name.startsWith(u"Cc") || name.startsWith(u"Cp")) {
            cardSchemas = true;
            if (hasAny(doc, name, {"Track1", "Track2", "Track3", "CreditcardNum"}) || printsReceipts)
                bits |= name.endsWith(u"_O") ? CardData_Outgoing : CardData_Incoming;
        }
        if (name == u"RoomEquipmentSchema_I" && printsReceipts)
            roomReceipts = true;
        if (cardSchemas && roomReceipts)
            bits |= CardData_Incoming;
    }
    return bits;
}

QString GetWsAttrText(XmlDocClass &doc)
{
    doc.SelectRootElement();
    for (const QString &field : WsFields) {
        const Variant value = doc.GetAttrNameVal(field);
        if (HasValue(value))
            return attributeText(field, value);
    }
    return QString();
}

QString GetWsAttrText(const ActionRecord &record)
{
    for (const QString &field : WsFields) {
        const Variant value = GetRecAttr(record, field);
        if (HasValue(value))
            return attributeText(field, value);
    }
    return QString();
}

} // namespace qor
