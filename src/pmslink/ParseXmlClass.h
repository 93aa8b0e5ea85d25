// The driver of a link whose records are action documents exchanged as XML
// text, one document per framed record. Besides the ordinary documents it
// handles the link records (LinkStart, LinkDescription, LinkPmsConf,
// LinkAlive, LinkEnd) with their cryptograms, exchanges the link's schemas
// as documents and serves a peer that sends W3C XML Schema instead of XDR:
// such a schema is converted, and from then on the namespaces of the
// documents are written the way that peer expects (without "x-schema:").
//
// Like the Kova link driver it reaches the link controller through the
// collection's "ObjForm" item ("LinkState", "LinkAllow") and the
// configuration editor through "PropertyForm".
#pragma once

#include "pmslink/ParseLinkClass.h"

namespace qor {

class ParseXmlClass : public ParseLinkClass, private XmlSendRoads
{
    Q_OBJECT
public:
    explicit ParseXmlClass(QObject *parent = nullptr);
    ~ParseXmlClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;

    // The link's crypt state, for displays and tests.
    const PmsLinkSecurity &security() const { return m_security; }
    // 1 while the peer is known to speak W3C XML Schema.
    qint32 xsdMode() const { return m_xsdMode; }

    // True when text, trimmed, begins with "<schema" (any case).
    static bool IsSchemaText(const QString &text);

private:
    void sendLinkDescription(qint32 &piResult) override;
    void sendSchema(qint32 &piResult) override;
    // Answers the PMS's configuration with the link description.
    bool sendLinkPmsConf(qint32 &piResult) override;
    void sendLinkControl(const QString &root, qint32 &piResult) override;
    // Enciphers what the link protects and sends the document.
    void sendAction(const QString &root, qint32 &piResult) override;
    // Rewrites the namespaces, prepares the monitor text, raises OnSend.
    void raiseSend(const QString &buffer, qint32 &piResult);
    QString namespacesForSending(const QString &text) const;
    QString namespacesForReceiving(const QString &text) const;
    void receiveText(const QString &text);
    void receiveSchema();
    // RequestType of the link description; 0 without one.
    qint32 linkRequestType();
    void receiveAction(const QString &root);
    void reportReceived(qint32 number, const QString &descr, const QString &action, qint32 msgBox);

    qint32 m_xsdMode = 0;
};

} // namespace qor
