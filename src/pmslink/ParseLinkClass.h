// What the PMS link drivers (Kova, XML, Ludra XML) add to the driver base:
// the link's crypt state and the link description written through it, the
// XML links' forms of SetSchemaCache and GetMonMask (the Kova link
// overrides them) and the masked monitor text of a sent XML record.
#pragma once

#include "layers/ParseDriverBase.h"
#include "pmslink/PmsLinkSecurity.h"

namespace qor {

class RaisedError;

// The roads a Send of an XML link takes by the root of its document; each XML
// link gives its own.
class XmlSendRoads
{
public:
    virtual void sendLinkDescription(qint32 &piResult) = 0;
    virtual void sendSchema(qint32 &piResult) = 0;
    // LinkPmsConf; false when the link has no road of its own for it, and
    // the document goes as an action.
    virtual bool sendLinkPmsConf(qint32 &piResult) = 0;
    // LinkStart, LinkEnd and LinkAlive.
    virtual void sendLinkControl(const QString &root, qint32 &piResult) = 0;
    // Every other document.
    virtual void sendAction(const QString &root, qint32 &piResult) = 0;

protected:
    ~XmlSendRoads() = default;
};

class ParseLinkClass : public ParseDriverBase
{
    Q_OBJECT
public:
    ~ParseLinkClass() override;

    // The standard schema caches of the XML links.
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    // The monitor text of an XML record, sensitive values masked.
    QString GetMonMask(const Variant &psBuffer) override;
    // The simulation entries: a sample record of the chosen schema, edited
    // in the record-entry window, is sent down the link or fed to the
    // driver's own receive road.
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;

protected:
    // className names the driver in error sources and the monitor;
    // swapsExpiry is the link's order of ExpyDate inside its cipher (see
    // PmsLinkSecurity).
    ParseLinkClass(const QString &className, bool swapsExpiry, QObject *parent);

    // The running program's major, minor and revision numbers joined by ".".
    static QString ProgramVersion();

    // Hands the object to the crypt state and reads its authentication key.
    void initSecurity(qint16 dataResyncOption);
    // Writes the link description in m_xmlOut through the crypt state and
    // sets requestBits in its RequestType; false when it is not to be sent.
    bool writeLinkDescription(qint32 cardDataMask, qint32 requestBits, qint32 &piResult);
    // The Send of the XML links: loads the document and takes the road its
    // root names; a failure on the way is reported and marks the result.
    void sendByRoot(const QString &psXmlOut, qint32 &piResult, XmlSendRoads &roads);
    // The monitor text of a record to be sent when the object masks sent
    // records and masking changes it; empty otherwise.
    QString sendMonitorText(const QString &buffer) const;

    PmsLinkSecurity m_security;
};

} // namespace qor
