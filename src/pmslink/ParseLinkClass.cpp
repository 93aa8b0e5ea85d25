// The common part of the PMS link drivers.
#include "pmslink/ParseLinkClass.h"

#include "layers/SimUserInput.h"

#include "monitor/MonLineTags.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "pmslink/LinkDocuments.h"
#include "actions/BuiltInSchemas.h"

namespace qor {

namespace {

// Bits of the result word set by the driver.
constexpr qint32 ResultNotAllowed = 16;
constexpr qint32 ResultFailed = 64;

} // namespace

ParseLinkClass::ParseLinkClass(const QString &className, QObject *parent)
    : ParseMainClass(parent), m_className(className), m_security(this, className)
{
}

ParseLinkClass::~ParseLinkClass() = default;

void ParseLinkClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    if (poOutXml && poInXml)
        SetStdSchemaCache(*poOutXml, *poInXml);
}

QString ParseLinkClass::GetMonMask(const Variant &psBuffer)
{
    return GetMaskedXml(psBuffer);
}

void ParseLinkClass::ensureDocuments()
{
    if (m_xmlOut.SchemaCache())
        return;
    m_xmlIn.Init(QStringLiteral("N"), true);
    m_xmlOut.Init(QStringLiteral("N"), true);
    m_xmlLinkDescription.Init(QStringLiteral("N"), true);
}

void ParseLinkClass::initLinkObject(ObjPropertyCol &poComm)
{
    m_col = &poComm;
    m_objName = GetColItem(poComm, QStringLiteral("ObjName")).toString();
    m_side = m_objName.left(3);
    m_parsePath = GetParsePath(ConfObjRef(m_objName));
    m_driverPath = m_parsePath + QLatin1Char('/') + ReadConf(m_parsePath, QStringLiteral("FktLogo"));
    const bool pack = ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N");
    const QString xmlDecl = ReadConf(m_parsePath, QStringLiteral("XmlDecl"));
    InitLinkDocuments({&m_xmlIn, &m_xmlOut, &m_xmlLinkDescription}, xmlDecl, pack);
}

void ParseLinkClass::initSecurity(qint16 dataResyncOption)
{
    m_security.setObject(m_col, m_objName, m_parsePath, m_driverPath);
    m_security.setDataResyncOption(dataResyncOption);
    m_security.readAuthKey();
}

void ParseLinkClass::reportInitDone(const QString &driverVersion)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + m_className + QStringLiteral(" (V") + driverVersion
                                 + QStringLiteral(") --> done"));
}

bool ParseLinkClass::reportInitFailed(const RaisedError &error)
{
    OnError(error.number(), m_className + QStringLiteral("/Init/") + error.source(), error.description(),
            QStringLiteral("Init unsuccessful!"), 50);
    return false;
}

QString ParseLinkClass::loadXmlOut(const QString &psXmlOut)
{
    QString error;
    try {
        m_xmlOut.LoadXml(psXmlOut);
        error = m_xmlOut.XmlError();
    } catch (const RaisedError &loadError) {
        error = loadError.description();
    }
    if (!error.isEmpty() || m_xmlOut.Xml(true, true).isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid or empty moXmlOut:\"%1\"").arg(error));
    m_xmlOut.SelectRootElement();
    return m_xmlOut.GetElementName();
}

bool ParseLinkClass::writeLinkDescription(qint32 cardDataMask, qint32 requestBits, qint32 &piResult)
{
    if (!m_security.writeLinkDescription(m_xmlOut, cardDataMask, piResult))
        return false;
    m_xmlOut.SelectRootElement();
    const qint32 request = SetFlag(m_xmlOut.GetAttrNameVal(QStringLiteral("RequestType")), requestBits, true);
    m_xmlOut.SetAttrNameVal(QStringLiteral("RequestType"), QString::number(request));
    return true;
}

void ParseLinkClass::refuseSchemaSend(qint32 state, qint32 &piResult)
{
    piResult |= ResultNotAllowed;
    throw RaisedError(Parse_LinkState, QString(),
                      QStringLiteral("Send Schema not possible on LinkState:\"%1\"")
                          .arg(LinkStateToStr(Variant(state))));
}

void ParseLinkClass::sendByRoot(const QString &psXmlOut, qint32 &piResult, XmlSendRoads &roads)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        const QString root = loadXmlOut(psXmlOut);
        if (root == QLatin1String("LinkDescription"))
            roads.sendLinkDescription(piResult);
        else if (root == QLatin1String("Schema"))
            roads.sendSchema(piResult);
        else if (root == QLatin1String("LinkPmsConf") && roads.sendLinkPmsConf(piResult))
            return;
        else if (root == QLatin1String("LinkStart") || root == QLatin1String("LinkEnd")
                 || root == QLatin1String("LinkAlive"))
            roads.sendLinkControl(root, piResult);
        else
            roads.sendAction(root, piResult);
    } catch (const RaisedError &error) {
        reportSendFailed(error, QString(), piResult);
    }
}

void ParseLinkClass::reportSendFailed(const RaisedError &error, const QString &action, qint32 &piResult)
{
    OnError(error.number(), m_className + QStringLiteral("/Send/") + error.source(), error.description(), action, -1);
    piResult |= ResultFailed;
}

QString ParseLinkClass::sendMonitorText(const QString &buffer) const
{
    if (!m_col || !IsMaskNeeded(*m_col, MonRecReceived))
        return QString();
    const QString mon = GetMaskedXml(buffer);
    return mon == buffer ? QString() : mon;
}

void ParseLinkClass::WriteSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlOut, piRecNum);
    if (text.isEmpty())
        return;
    m_xmlOut.LoadXml(text);
    const QString xml = m_xmlOut.Xml(true, true);
    if (xml.isEmpty())
        return;
    qint32 result = 0;
    Send(xml, result);
}

void ParseLinkClass::ReadSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlIn, piRecNum);
    if (text.isEmpty())
        return;
    OnMonDisplay(MonRecSend, GetMonMask(Variant(text)));
    Received(text);
}

} // namespace qor
