// The driver interface: an abstract driver that turns action documents into
// device records and device records into action documents. It talks to its
// owner (the link controller) only through the events of its sink.
#pragma once

#include "layers/LayerObject.h"

namespace qor {

class ObjPropertyCol;
class XmlDocClass;

// The owner's side of a driver.
class ParseMainEvents : public LayerEvents
{
public:
    // The device record to frame and send; the layers below write piResult.
    virtual void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) = 0;
    // An action document produced from a received record.
    virtual void OnReceived(XmlDocClass *poXmlIn) = 0;
};

class ParseMainClass : public LayerObject
{
    Q_OBJECT
public:
    explicit ParseMainClass(QObject *parent = nullptr);
    ~ParseMainClass() override;

    // The owner subscribes before Init; nullptr ends the subscription.
    void SetParseEvt(ParseMainEvents *sink) { bindEvents(sink); }
    ParseMainEvents *ParseEvt() const { return static_cast<ParseMainEvents *>(boundEvents()); }

    virtual bool Init(ObjPropertyCol &poComm);
    // The driver's three documents, made on first use; nullptr here.
    virtual XmlDocClass *XmlOut();
    virtual XmlDocClass *XmlIn();
    virtual XmlDocClass *XmlLinkDescription();
    // Adds the driver's sending schemas to poOutXml and its producing ones
    // to poInXml.
    virtual void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml);
    virtual void WriteSimRec(qint16 &piRecNum);
    virtual void ReadSimRec(qint16 &piRecNum);
    virtual void Send(const QString &psXmlOut, qint32 &piResult);
    virtual void Received(const QString &psBuffer);
    // The monitor text of a line value with its card data masked.
    virtual QString GetMonMask(const Variant &psBuffer);

    // Relays of the events; a driver raises them only through these.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString());
    void OnReceived(XmlDocClass *poXmlIn);
};

} // namespace qor
