// The generic XML point-of-sale driver.
#include "drivers/pos/ParseXML_POSClass.h"

#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "drivers/common/PeerDocuments.h"
#include "embedded/XmlPosDriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &xmlPosTable()
{
    static const DriverTable table(QStringLiteral("XML_POS"), data::XmlPosDriverTable, data::XmlPosDriverTableSize);
    return table;
}

// The renamed attributes, tested in this order; the first match decides.
const std::pair<const char *, const char *> VendorNames[] = {
    {"PostInformation", "InquiryInformation"},
    {"MaximumGuestsNum", "MaximumReturnedMatches"},
    {"SalesOutlet", "RevenueCenter"},
    {"PostNum", "SequenceNumber"},
    {"UserID", "WaiterId"},
    {"WSNum", "WorkstationId"},
    {"CheckNum", "CheckNumber"},
    {"GuestName", "LastName"},
    {"GuestFirstname", "FirstName"},
    {"PostListItemNum", "MatchfromPostList"},
    {"DefRef0", "ProfileId"},
    {"GuestNum", "ReservationId"},
    {"RoomNum", "RoomNumber"},
    {"PathId", "HotelId"},
};

} // namespace

ParseXML_POSClass::ParseXML_POSClass(QObject *parent) : ParseDriverBase(QStringLiteral("ParseXML_POSClass"), parent)
{
    ensureDocuments();
    m_xmlVendor.Init(QStringLiteral("N"), true);
}

ParseXML_POSClass::~ParseXML_POSClass() = default;

QString ParseXML_POSClass::VendorAttrName(const QString &name, const QString &schemaName)
{
    if (schemaName == QLatin1String("PostRequestSchema_I") && name == QLatin1String("ClearText"))
        return QStringLiteral("PostingDescription");
    for (const auto &[action, vendor] : VendorNames)
        if (name == QLatin1String(action))
            return QString::fromLatin1(vendor);
    // DefRef1 to DefRef99 (compared as texts) whose rest is a number.
    if (name >= QLatin1String("DefRef1") && name <= QLatin1String("DefRef99")) {
        bool numeric = false;
        name.mid(6).toInt(&numeric);
        if (numeric)
            return QStringLiteral("Reference") + name.mid(6);
    }
    if (name == QLatin1String("GuestTitle"))
        return QStringLiteral("Title");
    if (name == QLatin1String("GuestVip"))
        return QStringLiteral("Vip");
    if (name == QLatin1String("AnswerStat"))
        return QStringLiteral("AnswerStatus");
    if (name == QLatin1String("ClearText"))
        return QStringLiteral("ResponseText");
    return name;
}

bool ParseXML_POSClass::Init(ObjPropertyCol &poComm)
{
    try {
        initLinkObject(poComm);
        // Read under its plain key; the driver does not depend on its value.
        (void)ReadConf(m_driverPath, QStringLiteral("DataResyncOption"));
        m_xmlVendor.Init(ReadConf(m_parsePath, QStringLiteral("XmlDecl")),
                         ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N"));
        reportInitDone(QStringLiteral("2.3"));
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

void ParseXML_POSClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    if (!m_parsePath.isEmpty() && ReadConf(m_parsePath, QStringLiteral("InLineSchema")) != QLatin1String("N"))
        OnMonDisplay(MonMessLvl3, m_className
                                      + QStringLiteral(" SetSchemaCache-->Error: InLineSchema not allowed (set "
                                                       "InLineSchema=\"N\" in ")
                                      + GetConfFileName() + QLatin1Char(')'));
    for (const SchemaRow &schema : xmlPosTable().schemas()) {
        XmlDocClass *doc = schema.isOut() ? poOutXml : poInXml;
        if (doc)
            doc->AddSchemaCache(schema.xdrText(), nullptr);
    }
}

QString ParseXML_POSClass::text(const XmlDocClass &doc)
{
    return doc.Xml(true, true);
}

void ParseXML_POSClass::sendToVendor(const QString &record, qint32 &piResult)
{
    OnSend(record, piResult, PeerMonitorCopy(m_col, record));
}

QString ParseXML_POSClass::GetMonMask(const Variant &psBuffer)
{
    return MaskedPeerDocument(psBuffer);
}

void ParseXML_POSClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    try {
        const QString action = loadXmlOut(psXmlOut);
        if (action == QLatin1String("LinkStart")) {
            return;
        } else if (action == QLatin1String("LinkEnd")) {
            if (linkState() == LinkEndReq) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        } else if (action == QLatin1String("LinkAlive") || action == QLatin1String("LinkPmsConf")) {
            sendToVendor(text(m_xmlOut), piResult);
        } else if (convertToVendor(m_xmlOut, m_xmlVendor, m_xmlVendor.PackEmptyAttr())) {
            sendToVendor(text(m_xmlVendor), piResult);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), m_className + QStringLiteral("/Send"), error.description(), QString(), -1);
        piResult |= 0x40;
    }
}

void ParseXML_POSClass::WriteSimRec(qint16 &piRecNum)
{
    SendPeerSample(*this, m_col, m_xmlOut, m_xmlVendor, piRecNum, vendorForm());
}

void ParseXML_POSClass::ReadSimRec(qint16 &piRecNum)
{
    ReceivePeerSample(*this, m_xmlIn, m_xmlVendor, piRecNum, vendorForm());
}

PeerConversion ParseXML_POSClass::vendorForm()
{
    return [this](XmlDocClass &action, XmlDocClass &vendor) { return convertToVendor(action, vendor, false); };
}

void ParseXML_POSClass::Received(const QString &psBuffer)
{
    try {
        m_xmlVendor.LoadXml(psBuffer);
        const QString error = m_xmlVendor.XmlError();
        if (!error.isEmpty() || m_xmlVendor.Xml(false).isEmpty())
            throw RaisedError(Xml_Parse, QString(),
                              QStringLiteral("Invalid or empty vendor document:\"") + error + u'"');
        m_xmlVendor.SelectRootElement();
        const QString root = m_xmlVendor.GetElementName();
        if (root == QLatin1String("Schema") || root == QLatin1String("LinkEnd") || root == QLatin1String("LinkAlive"))
            throw RaisedError(Parse_NotSupported, QString(),
                              QStringLiteral("Incomming \"") + root + QStringLiteral("\" are not supported"));
        if (root == QLatin1String("LinkStart")) {
            m_xmlIn.LoadXml(psBuffer);
            OnReceived(&m_xmlIn);
        } else if (root == QLatin1String("LinkDescription")) {
            linkSetUp(psBuffer);
        } else {
            if (!m_described || !convertFromVendor(m_xmlVendor, m_xmlIn, m_xmlIn.PackEmptyAttr()))
                return; // no schema of this driver: dropped
            const QString invalid = m_xmlIn.XmlError();
            if (!invalid.isEmpty())
                throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"") + invalid + u'"');
            OnReceived(&m_xmlIn);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), m_className + QStringLiteral("/Received"), error.description(), QString(), -1);
    }
}

void ParseXML_POSClass::linkSetUp(const QString &psBuffer)
{
    const bool wasAlive = linkState() == LinkAlive;
    m_described = true;
    m_xmlIn.LoadXml(psBuffer);
    m_xmlIn.SelectRootElement();
    if (!HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("InterfaceFamily"))))
        m_xmlIn.SetAttrNameVal(QStringLiteral("InterfaceFamily"), QStringLiteral("PO"));
    OnReceived(&m_xmlIn);
    m_xmlIn.ClearSchemaCache(QString());
    m_xmlOut.ClearSchemaCache(QString());
    SetSchemaCache(&m_xmlOut, &m_xmlIn);
    for (XmlDocClass *cache : {&m_xmlOut, &m_xmlIn}) {
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i) {
            m_xmlIn.LoadXml(cache->GetSchemaItemXml(i));
            OnReceived(&m_xmlIn);
        }
    }
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
    if (wasAlive) {
        // A vendor that describes itself again on a running link is told
        // at once that the link lives.
        CreateLinkXml(m_xmlOut, QStringLiteral("LinkAlive"));
        qint32 result = 0;
        sendToVendor(text(m_xmlOut), result);
    }
}

bool ParseXML_POSClass::convertFromVendor(XmlDocClass &vendor, XmlDocClass &action, bool pack)
{
    vendor.SelectRootElement();
    const QString schemaName = vendor.GetElementName() + QStringLiteral("Schema_I");
    return ConvertFromPeer(vendor, action, pack, [&](const QString &name) {
        const QString vendorName = VendorAttrName(name, schemaName);
        Variant value = vendor.GetAttrNameVal(vendorName);
        if (vendorName == QLatin1String("CreditlimitOverride") && !HasValue(value)
            && schemaName == QLatin1String("PostRequestSchema_I"))
            value = vendor.GetAttrNameVal(QStringLiteral("CreditLimitOverride"));
        return value;
    });
}

bool ParseXML_POSClass::convertToVendor(XmlDocClass &action, XmlDocClass &vendor, bool pack)
{
    action.SelectRootElement();
    const QString schemaName = action.SchemaName();
    return ConvertToPeer(action, vendor, pack, [&](const QString &name) { return VendorAttrName(name, schemaName); });
}

} // namespace qor
