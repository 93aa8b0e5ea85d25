// The XML link driver.
#include "pmslink/ParseXmlClass.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/LinkDocuments.h"
#include "actions/ActionViews.h"
#include "xml/XsdToXdr.h"

#include <cmath>

namespace qor {

namespace {

const QString ClassName = QStringLiteral("ParseXmlClass");
const QString DriverVersion = QStringLiteral("3.12");
// ExpyDate travels inside the cipher with its month and year changed places,
// as on the Kova link.
constexpr bool SwapsExpiry = true;
const QString W3cSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString SchemaNamespace = QStringLiteral("xmlns=\"x-schema:");
const QString PlainNamespace = QStringLiteral("xmlns=\"");
const QString SchemaIgnored = QStringLiteral("Schema will be ignored");
constexpr qint32 ReqLdPmsHotelName = 2048;

// The numeric value of an option's text; 0 when it is no number or no 16-bit
// number holds it.
qint16 optionNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? RoundToInteger<qint16>(value).value_or(0) : qint16(0);
}

} // namespace

ParseXmlClass::ParseXmlClass(QObject *parent) : ParseLinkClass(ClassName, SwapsExpiry, parent) {}

ParseXmlClass::~ParseXmlClass() = default;

bool ParseXmlClass::IsSchemaText(const QString &text)
{
    return text.trimmed().left(7).toLower() == QLatin1String("<schema");
}

bool ParseXmlClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initLinkObject(poComm);
        qint16 dataResyncOption = 0;
        if (!isPmsSide())
            dataResyncOption = optionNumber(ReadConf(m_driverPath, QStringLiteral("DataResyncOption")));
        m_xsdMode = 0;
        initSecurity(dataResyncOption);
        reportInitDone(DriverVersion);
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

// ------------------------------------------------------------------ send

void ParseXmlClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    sendByRoot(psXmlOut, piResult, *this);
}

bool ParseXmlClass::sendLinkPmsConf(qint32 &piResult)
{
    if (m_security.answerLinkDescription(m_xmlLinkDescription, m_xmlOut, GetCardDataMask(m_xmlLinkDescription),
                                         piResult))
        raiseSend(m_xmlOut.Xml(true, true), piResult);
    return true;
}

void ParseXmlClass::sendLinkControl(const QString &root, qint32 &piResult)
{
    if (root != QLatin1String("LinkAlive")) {
        if (!isPmsSide())
            m_security.takeStamp(m_xmlOut);
        if (root == QLatin1String("LinkEnd"))
            m_security.endSession();
    }
    raiseSend(m_xmlOut.Xml(true, true), piResult);
}

void ParseXmlClass::sendAction(const QString &, qint32 &piResult)
{
    m_security.encipher(m_xmlOut);
    raiseSend(m_xmlOut.Xml(true, true), piResult);
}

void ParseXmlClass::sendLinkDescription(qint32 &piResult)
{
    if (!writeLinkDescription(GetCardDataMask(m_xmlLinkDescription), ReqLdPmsHotelName, piResult))
        return;
    raiseSend(m_xmlOut.Xml(true, true), piResult);
    for (XmlDocClass *cache : {&m_xmlOut, &m_xmlIn})
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i)
            raiseSend(cache->GetSchemaItemXml(i), piResult);
}

void ParseXmlClass::sendSchema(qint32 &piResult)
{
    const qint32 state = m_security.linkState();
    if (state < 0)
        refuseSchemaSend(state, piResult);
    if (state != LinkAlive)
        return;
    const QString text = m_xmlOut.Xml(true, true);
    m_xmlOut.SelectRootElement();
    const QString name = m_xmlOut.GetAttrNameVal(QStringLiteral("name")).toString();
    raiseSend(text, piResult);
    QString errorText;
    if (const qint32 number = AddLinkSchema(m_xmlOut, m_xmlIn, text, name, false, errorText); number != 0)
        OnError(number, ClassName + QStringLiteral("/Send"), errorText, SchemaIgnored, -1);
}

QString ParseXmlClass::namespacesForSending(const QString &text) const
{
    if (m_xsdMode != 1 || IsSchemaText(text))
        return text;
    QString rewritten = text;
    return rewritten.replace(SchemaNamespace, PlainNamespace);
}

QString ParseXmlClass::namespacesForReceiving(const QString &text) const
{
    if (m_xsdMode != 1 || IsSchemaText(text) || !text.contains(PlainNamespace) || text.contains(SchemaNamespace))
        return text;
    QString rewritten = text;
    return rewritten.replace(PlainNamespace, SchemaNamespace);
}

void ParseXmlClass::raiseSend(const QString &buffer, qint32 &piResult)
{
    const QString mon = sendMonitorText(buffer);
    OnSend(namespacesForSending(buffer), piResult, mon.isEmpty() ? mon : namespacesForSending(mon));
}

// --------------------------------------------------------------- receive

void ParseXmlClass::reportReceived(qint32 number, const QString &descr, const QString &action, qint32 msgBox)
{
    OnError(number, ClassName + QStringLiteral("/Received"), descr, action, msgBox);
}

void ParseXmlClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        receiveText(psBuffer);
    } catch (const RaisedError &error) {
        reportReceived(error.number(), error.description(), QString(), -1);
    }
}

void ParseXmlClass::receiveText(const QString &buffer)
{
    QString text = namespacesForReceiving(buffer);
    if (!CheckAscii(text))
        text = ConvCharSet(text, 65001, -1);
    if (text.trimmed().isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"empty record\""));
    m_xmlIn.LoadXml(text);
    if (m_xmlIn.IsEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"%1\"").arg(m_xmlIn.XmlError()));
    m_xmlIn.SelectRootElement();
    const QString root = m_xmlIn.GetElementName();
    if (root == QLatin1String("Schema") || root == QLatin1String("schema")) {
        receiveSchema();
    } else if (root == QLatin1String("LinkDescription")) {
        m_xsdMode = 0;
        OnReceived(&m_xmlIn);
    } else if (root == QLatin1String("LinkPmsConf")) {
        m_security.takeSessionKey(m_xmlIn);
        OnReceived(&m_xmlIn);
    } else if (root == QLatin1String("LinkStart") || root == QLatin1String("LinkEnd")) {
        if (isPmsSide())
            m_security.takeStamp(m_xmlIn);
        OnReceived(&m_xmlIn);
    } else if (root == QLatin1String("LinkAlive")) {
        m_security.checkLinkAlive(GetCardDataMask(m_xmlLinkDescription), linkRequestType());
        m_xmlIn.SelectRootElement();
        OnReceived(&m_xmlIn);
    } else {
        receiveAction(root);
    }
}

qint32 ParseXmlClass::linkRequestType()
{
    if (m_xmlLinkDescription.IsEmpty())
        return 0;
    m_xmlLinkDescription.SelectRootElement();
    return SetFlag(m_xmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType")), 0, true);
}

void ParseXmlClass::receiveSchema()
{
    m_xmlIn.SelectRootElement();
    if (m_xmlIn.GetElementName() == QLatin1String("schema")) {
        if (m_xmlIn.GetAttrNameVal(QStringLiteral("xmlns")).toString().compare(W3cSchemaNamespace, Qt::CaseInsensitive)
            == 0) {
            const QString xdr = XsdToXdr(m_xmlIn);
            if (xdr.isEmpty()) {
                reportReceived(0, QString(), QStringLiteral("Invalid Schema definition, Schema will be ignored"), -1);
                return;
            }
            m_xsdMode = 1;
            receiveText(xdr);
            return;
        }
    }
    const QString text = m_xmlIn.Xml(true, true);
    const QString name = m_xmlIn.GetAttrNameVal(QStringLiteral("name")).toString();
    if (IsUnsidedSchemaName(name))
        reportReceived(Parse_Global,
                       QStringLiteral("\"...Schema\" (without \"_I\" or \"_O\" suffix) in ParseXmlClass/ReadRec usually "
                                      "not possible!"),
                       QString(), -1);
    QString errorText;
    const qint32 number = AddLinkSchema(m_xmlOut, m_xmlIn, text, name, true, errorText);
    if (number != 0) {
        reportReceived(number, errorText, SchemaIgnored, -1);
        return;
    }
    OnReceived(&m_xmlIn);
}

void ParseXmlClass::receiveAction(const QString &root)
{
    if (m_xmlIn.SchemaName().isEmpty())
        throw RaisedError(Parse_Schema, QString(), QStringLiteral("No valid Schema for \"%1\"").arg(root));
    if (const QString invalid = m_xmlIn.XmlError(); !invalid.isEmpty()) {
        // Dropped, but never silently: the peer sent a document that its
        // schema does not allow.
        reportReceived(Xml_Schema, QStringLiteral("Invalid moXmlIn:\"%1\"").arg(invalid), QString(), -1);
        return;
    }
    if (!m_security.decipher(m_xmlIn))
        return;
    if (m_security.ignoresDataResync(m_xmlIn, root)) {
        for (const QString &answer : PmsLinkSecurity::dataResyncAnswers(m_xmlOut)) {
            qint32 result = 0;
            Send(answer, result);
        }
        return;
    }
    m_xmlIn.SelectRootElement();
    OnReceived(&m_xmlIn);
}

} // namespace qor
