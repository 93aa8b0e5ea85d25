// What the PMS link drivers (Kova, XML, Ludra XML) have in common: the three
// documents towards the link controller, the object and configuration paths
// read at Init, the link's crypt state, and the steps of Init and Send that
// read the same in every driver. The XML links' forms of SetSchemaCache and
// GetMonMask live here too; the Kova link overrides them.
#pragma once

#include "layers/ParseMainClass.h"
#include "pmslink/PmsLinkSecurity.h"
#include "xml/XmlDocClass.h"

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

class ParseLinkClass : public ParseMainClass
{
    Q_OBJECT
public:
    ~ParseLinkClass() override;

    XmlDocClass *XmlOut() override { return &m_xmlOut; }
    XmlDocClass *XmlIn() override { return &m_xmlIn; }
    XmlDocClass *XmlLinkDescription() override { return &m_xmlLinkDescription; }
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
    // className names the driver in error sources and the monitor.
    ParseLinkClass(const QString &className, QObject *parent);

    bool isPmsSide() const { return m_side == QLatin1String("PMS"); }
    // Documents made on first use keep the defaults until Init runs.
    void ensureDocuments();
    // Reads the object's name, side and paths from the collection and the
    // configuration, and (re-)initialises the documents with the object's
    // declaration setting and pack flag.
    void initLinkObject(ObjPropertyCol &poComm);
    // Hands the object to the crypt state and reads its authentication key.
    void initSecurity(qint16 dataResyncOption);
    void reportInitDone(const QString &driverVersion);
    // Reports a failed Init; Init returns what this returns.
    bool reportInitFailed(const RaisedError &error);
    // Loads an outgoing XML document into m_xmlOut and returns its root's
    // name; a document that does not load, or loads empty, is refused.
    QString loadXmlOut(const QString &psXmlOut);
    // Writes the link description in m_xmlOut through the crypt state and
    // sets requestBits in its RequestType; false when it is not to be sent.
    bool writeLinkDescription(qint32 cardDataMask, qint32 requestBits, qint32 &piResult);
    // Refuses a schema to be sent on the given link state.
    [[noreturn]] void refuseSchemaSend(qint32 state, qint32 &piResult);
    // The Send of the XML links: loads the document and takes the road its
    // root names; a failure on the way is reported and marks the result.
    void sendByRoot(const QString &psXmlOut, qint32 &piResult, XmlSendRoads &roads);
    // Reports a failed Send and marks the result as failed.
    void reportSendFailed(const RaisedError &error, const QString &action, qint32 &piResult);
    // The monitor text of a record to be sent when the object masks sent
    // records and masking changes it; empty otherwise.
    QString sendMonitorText(const QString &buffer) const;

    const QString m_className;
    XmlDocClass m_xmlOut;
    XmlDocClass m_xmlIn;
    XmlDocClass m_xmlLinkDescription;
    ObjPropertyCol *m_col = nullptr;
    QString m_objName;
    QString m_side;
    QString m_parsePath;
    QString m_driverPath;
    PmsLinkSecurity m_security;
};

} // namespace qor
