// The cpos messages, on pugixml.
#include "drivers/payment/CposMessage.h"

#include "monitor/Masking.h"

#include <pugixml.hpp>

#include <sstream>

namespace qor {

namespace {

const char *const Root = "cpos:message";
const QString Prefix = QStringLiteral("cpos:");

bool load(pugi::xml_document &doc, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return doc.load_buffer(bytes.constData(), std::size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8)
           && QLatin1String(doc.document_element().name()) == QLatin1String(Root);
}

pugi::xml_node messageElement(const pugi::xml_document &doc)
{
    return doc.document_element().find_child([](const pugi::xml_node &n) { return n.type() == pugi::node_element; });
}

QString nodeText(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.text().get());
}

QString save(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

} // namespace

const QString CposMessage::Namespace = QStringLiteral("urn:carus:cpos");

CposMessage::CposMessage(const QString &type, qint32 msgNum)
    : m_type(type)
    , m_msgNum(msgNum)
{
}

std::optional<CposMessage> CposMessage::parse(const QString &text)
{
    pugi::xml_document doc;
    if (!load(doc, text))
        return std::nullopt;
    CposMessage message;
    const pugi::xml_node element = messageElement(doc);
    if (!element)
        return message;
    message.m_type = QString::fromUtf8(element.name());
    if (message.m_type.startsWith(Prefix))
        message.m_type.remove(0, Prefix.size());
    for (const pugi::xml_node &child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        if (name == QLatin1String("cpos:SetAID")) {
            message.m_hasAppSet = true;
            for (const pugi::xml_node &app : child.children("cpos:AppData"))
                message.m_applications.append(nodeText(app));
        }
        if (name.startsWith(Prefix))
            message.m_fields.append({name.mid(Prefix.size()), nodeText(child)});
    }
    return message;
}

void CposMessage::add(const QString &element, const QString &value)
{
    m_fields.append({element, value});
}

std::optional<QString> CposMessage::value(const QString &element) const
{
    for (const auto &[name, text] : m_fields)
        if (name == element)
            return text;
    return std::nullopt;
}

QString CposMessage::text() const
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    pugi::xml_node root = doc.append_child(Root);
    root.append_attribute("xmlns:cpos") = Namespace.toUtf8().constData();
    root.append_attribute("msgnum") = QByteArray::number(m_msgNum).constData();
    pugi::xml_node element = root.append_child((Prefix + m_type).toUtf8().constData());
    for (const auto &[name, value] : m_fields)
        element.append_child((Prefix + name).toUtf8().constData()).text() = value.toUtf8().constData();
    return save(doc);
}

std::optional<QString> CposMessage::masked(const QString &text, bool cardholderReceipt)
{
    pugi::xml_document doc;
    if (!load(doc, text))
        return std::nullopt;
    const pugi::xml_node element = messageElement(doc);
    if (!element)
        return std::nullopt;
    // The tracks carry the card number in front of any separator: all of
    // them is masked.
    const std::pair<const char *, qint32> kinds[] = {
        {"cpos:PAN", FieldMaskKeepLast},    {"cpos:ExpDate", FieldMaskDate},  {"cpos:RctCont", FieldMaskDigitRuns},
        {"cpos:CardholderRct", cardholderReceipt ? FieldMaskDigitRuns : FieldMaskNone},
        {"cpos:Track1", FieldMaskWhole},   {"cpos:Track2", FieldMaskWhole}, {"cpos:Track3", FieldMaskWhole}};
    for (const auto &[name, kind] : kinds) {
        for (pugi::xml_node node : element.children(name)) {
            QString maskChar;
            qint32 keepStart = 0, keepEnd = 0;
            const QString value
                = MaskField(nodeText(node), kind, QStringLiteral("D="), maskChar, keepStart, keepEnd);
            node.text() = value.toUtf8().constData();
        }
    }
    return save(doc);
}

} // namespace qor
