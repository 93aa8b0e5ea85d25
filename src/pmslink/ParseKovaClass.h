// The driver of a link whose records are Kova records: towards the link
// controller it exchanges action documents, towards the framing layer Kova
// record texts. It serves both sides of an object: on the PMS side ("PMS"
// objects) the peer is a PMS, on the device side ("QOR" objects) a system
// that speaks Kova as an interface. Besides the ordinary records it handles
// the link records: the link description with its cryptogram, the schemas
// announced and declared, LinkPmsConf with the session key and its version
// gates, LinkStart, LinkAlive and LinkEnd.
//
// The link controller is reached as the collection's DriverHost (link
// state, holding the link down, refreshing a rewritten configuration node);
// the configuration editor, while the user enters a new key, through
// "PropertyForm" by its slot OpenConfNode (node path, show, error number,
// wait on change, caption) and its property "Visible", when there is one.
#pragma once

#include "layers/LinkCryptogram.h"
#include "monitor/LinkMaskDecision.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/ParseLinkClass.h"

#include <QDateTime>

#include <memory>

namespace qor {

class ParseKovaClass : public ParseLinkClass
{
    Q_OBJECT
public:
    explicit ParseKovaClass(QObject *parent = nullptr);
    ~ParseKovaClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    QString GetMonMask(const Variant &psBuffer) override;
    // The simulation entries edit the sample as a Kova record.
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;

    // The link's crypt state, for the link controller's displays and tests.
    const LinkKeySet &linkCrypt() const { return m_security.linkCrypt; }
    const CryptParamRec &authCrypt() const { return m_security.authCrypt; }
    const QString &linkStamp() const { return m_security.linkStamp; }
    QDateTime dataResyncUntil() const { return m_security.dataResyncUntil(); }

private:
    // Converts moXmlOut and raises OnSend per record.
    void sendKovaRecords(qint32 &piResult);
    void sendLinkDescription(qint32 &piResult);
    void sendSchema(qint32 &piResult);
    bool sendLinkPmsConf(qint32 &piResult);
    void answerFailedRequest();
    void receiveLinkRecord(const QString &root);
    void receiveSchema();
    void receiveLinkPmsConf();
    void receiveLinkAlive();
    // False when the rest of the delivery is to be dropped.
    bool receiveAction(const QString &root);
    // Converts and hands on one record of a delivery; false ends the
    // delivery (only after an ignored full DataResync).
    bool receivePiece(QString &piece);
    std::unique_ptr<XmlDocClass> getKovaSchemaSet(const QString &schemaText);

    qint32 cardDataMask() const;
    qint32 requestType() const;
    void reportReceived(qint32 number, const QString &source, const QString &descr, const QString &action,
                        qint32 msgBox);

    std::unique_ptr<XmlDocClass> m_xmlSchemaSet;
    bool m_packReRights = false;
    qint32 m_postInfoFix = 0;
    qint32 m_maxSchemas = 0; // the schema cache limit; 0: its default
    KovaLinkContext m_link;
    LinkMaskDecision m_maskDecision;
};

} // namespace qor
