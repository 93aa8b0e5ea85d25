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
#include "layers/ParseDriverBase.h"

#include <QCoreApplication>

namespace qor {

namespace {


} // namespace

ParseLinkClass::ParseLinkClass(const QString &className, bool swapsExpiry, QObject *parent)
    : ParseDriverBase(className, parent), m_security(this, className, swapsExpiry)
{
}

ParseLinkClass::~ParseLinkClass() = default;

QString ParseLinkClass::ProgramVersion()
{
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

void ParseLinkClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    if (poOutXml && poInXml)
        SetStdSchemaCache(*poOutXml, *poInXml);
}

QString ParseLinkClass::GetMonMask(const Variant &psBuffer)
{
    return GetMaskedXml(psBuffer);
}

void ParseLinkClass::initSecurity(qint16 dataResyncOption)
{
    m_security.setObject(m_col, m_objName, m_parsePath, m_driverPath);
    m_security.setDataResyncOption(dataResyncOption);
    m_security.readAuthKey();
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
