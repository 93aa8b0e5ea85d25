// The driver of point-of-sale systems that speak XML: documents with the
// program's action names as elements and the point-of-sale system's own
// attribute names. The system (the vendor) opens the link itself with
// LinkStart and LinkDescription; the driver then installs its five schemas
// and passes the vendor's inquiries, postings and check details to the PMS
// side, and the PMS side's posting lists and answers to the vendor, each
// renamed between the two vocabularies.
#pragma once

#include "drivers/common/DriverTable.h"
#include "drivers/common/PeerDocuments.h"
#include "layers/ParseDriverBase.h"

namespace qor {

class ParseXML_POSClass : public ParseDriverBase
{
    Q_OBJECT
public:
    explicit ParseXML_POSClass(QObject *parent = nullptr);
    ~ParseXML_POSClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    // The document with its card data masked.
    QString GetMonMask(const Variant &psBuffer) override;
    // The simulation entries offer the sample action in the vendor's form:
    // an outgoing one goes to the vendor as edited, an incoming one is
    // received as if the vendor had sent it.
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;

    // The vendor's name of an action attribute in the schema.
    static QString VendorAttrName(const QString &name, const QString &schemaName);

private:
    bool convertFromVendor(XmlDocClass &vendor, XmlDocClass &action, bool pack);
    bool convertToVendor(XmlDocClass &action, XmlDocClass &vendor, bool pack);
    void linkSetUp(const QString &psBuffer);
    void sendToVendor(const QString &text, qint32 &piResult);
    // The sample of the simulation entries in the vendor's form.
    PeerConversion vendorForm();
    static QString text(const XmlDocClass &doc);

    XmlDocClass m_xmlVendor;
    // The vendor has described itself: its documents may pass.
    bool m_described = false;
};

} // namespace qor
