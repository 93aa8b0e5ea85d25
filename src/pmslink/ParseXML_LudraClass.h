// The XML link of the Ludra PMS: action documents as XML text, one document
// per framed record. On top of the plain exchange it completes the link
// description it sends (interface number, process id, program version, the
// short code of the interface type) and sends every schema after it; takes
// the session key for card data from the Cryptogram of the PMS's
// LinkPmsConf (an RSA-transported key, the index of a built-in pool key or
// a Base64 alphabet selector); fills the time-outs and versions of
// LinkPmsConf that the link description asked for; converts the amounts of
// card actions to and from the link's decimal separator, adds a default
// merchant id, cuts Track2 of key answers, and can carry records as UTF-8.
#pragma once

#include "core/Utf8Decoder.h"
#include "pmslink/ParseLinkClass.h"

namespace qor {

class ParseXML_LudraClass : public ParseLinkClass, private XmlSendRoads
{
    Q_OBJECT
public:
    explicit ParseXML_LudraClass(QObject *parent = nullptr);
    ~ParseXML_LudraClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;

    const PmsLinkSecurity &security() const { return m_security; }
    // The RequestType given to an outgoing DataResync without one.
    qint32 dataResyncRequestType() const { return m_dataResyncRequestType; }

    // An amount between the regional decimal separator and the link's one;
    // a value without a value, or an empty separator, passes unchanged.
    static Variant AmountToLink(const Variant &value, const QString &separator);
    static Variant AmountFromLink(const Variant &value, const QString &separator);

private:
    void sendDocument(XmlDocClass &doc, qint32 &piResult);
    void sendLinkDescription(qint32 &piResult) override;
    void sendSchema(qint32 &piResult) override;
    bool sendLinkPmsConf(qint32 &piResult) override;
    void sendLinkControl(const QString &root, qint32 &piResult) override;
    void sendAction(const QString &root, qint32 &piResult) override;
    void raiseSend(const QString &buffer, qint32 &piResult);
    void setDataResyncDefault(const XmlDocClass &doc);
    void takeSessionKey();
    void completeDefRefs();
    void receiveAction(const QString &root);
    void convertAmounts(XmlDocClass &doc, bool toLink);

    bool m_utf8 = false;
    Utf8Decoder m_utf8Decoder;
    QString m_ccDecSeparator;
    QString m_ccMerchantId;
    qint32 m_dataResyncRequestType = 0;
};

} // namespace qor
