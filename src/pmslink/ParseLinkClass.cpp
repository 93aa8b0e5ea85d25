// The common part of the PMS link drivers.
#include "pmslink/ParseLinkClass.h"

#include "actions/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "monitor/Masking.h"
#include "xml/ActionViews.h"
#include "xml/BuiltInSchemas.h"

namespace qor {

namespace {

constexpr qint32 SendRecordMonType = 10;

} // namespace

ParseLinkClass::ParseLinkClass(const QString &className, QObject *parent)
    : ParseDriverBase(className, parent), m_security(this, className)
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

QString ParseLinkClass::sendMonitorText(const QString &buffer) const
{
    if (!m_col || !IsMaskNeeded(*m_col, SendRecordMonType))
        return QString();
    const QString mon = GetMaskedXml(buffer);
    return mon == buffer ? QString() : mon;
}

} // namespace qor
