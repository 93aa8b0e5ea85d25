// What the PMS link drivers (Kova, XML, Ludra XML) add to the driver base:
// the link's crypt state and the link description written through it, the
// XML links' forms of SetSchemaCache and GetMonMask (the Kova link
// overrides them) and the masked monitor text of a sent XML record.
#pragma once

#include "layers/ParseDriverBase.h"
#include "pmslink/PmsLinkSecurity.h"

namespace qor {

class ParseLinkClass : public ParseDriverBase
{
    Q_OBJECT
public:
    ~ParseLinkClass() override;

    // The standard schema caches of the XML links.
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    // The monitor text of an XML record, sensitive values masked.
    QString GetMonMask(const Variant &psBuffer) override;

protected:
    // className names the driver in error sources and the monitor.
    ParseLinkClass(const QString &className, QObject *parent);

    // Hands the object to the crypt state and reads its authentication key.
    void initSecurity(qint16 dataResyncOption);
    // Writes the link description in m_xmlOut through the crypt state and
    // sets requestBits in its RequestType; false when it is not to be sent.
    bool writeLinkDescription(qint32 cardDataMask, qint32 requestBits, qint32 &piResult);
    // The monitor text of a record to be sent when the object masks sent
    // records and masking changes it; empty otherwise.
    QString sendMonitorText(const QString &buffer) const;

    PmsLinkSecurity m_security;
};

} // namespace qor
