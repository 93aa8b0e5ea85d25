// The generic XML door-lock driver.
#include "drivers/doorlock/ParseXML_DLSClass.h"

#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverTable.h"
#include "drivers/common/PeerDocuments.h"
#include "embedded/XmlDlsDriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QHash>

namespace qor {

namespace {

const DriverTable &xmlDlsTable()
{
    static const DriverTable table(QStringLiteral("XML_DLS"), data::XmlDlsDriverTable, data::XmlDlsDriverTableSize);
    return table;
}

// Action name to peer name and back, from the table's "name" rows.
const std::pair<QHash<QString, QString>, QHash<QString, QString>> &names()
{
    static const auto both = [] {
        std::pair<QHash<QString, QString>, QHash<QString, QString>> maps;
        for (const QStringList &row : xmlDlsTable().rows(QStringLiteral("name"))) {
            maps.first.insert(row.value(0), row.value(1));
            maps.second.insert(row.value(1), row.value(0));
        }
        return maps;
    }();
    return both;
}

// Seconds after the lock system's link start in which whole-hotel
// resynchronisations are ignored with option 2.
constexpr int ResyncQuietSeconds = 60;

} // namespace

ParseXML_DLSClass::ParseXML_DLSClass(QObject *parent) : ParseDriverBase(QStringLiteral("ParseXML_DLSClass"), parent)
{
    ensureDocuments();
    m_xmlPeer.Init(QStringLiteral("N"), true);
}

ParseXML_DLSClass::~ParseXML_DLSClass() = default;

QString ParseXML_DLSClass::PeerName(const QString &name)
{
    return names().first.value(name, name);
}

QString ParseXML_DLSClass::ActionName(const QString &peerName)
{
    return names().second.value(peerName, peerName);
}

bool ParseXML_DLSClass::Init(ObjPropertyCol &poComm)
{
    try {
        initLinkObject(poComm);
        m_xmlPeer.Init(ReadConf(m_parsePath, QStringLiteral("XmlDecl")),
                       ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N"));
        const QString option = ReadConf(m_driverPath, QStringLiteral("DataResyncOption")).trimmed();
        bool numeric = false;
        const int value = option.toInt(&numeric);
        if (!numeric || value < -32768 || value > 32767)
            throw RaisedError(Config_InvValue, QString(),
                              QStringLiteral("Invalid DataResyncOption:\"%1\"").arg(option));
        m_resyncOption = qint16(value);
        for (int i = 0; i < 3; ++i) {
            const QString type = ReadConf(m_driverPath, QStringLiteral("Track%1Type").arg(i + 1));
            if (type == QLatin1String("PMS"))
                m_tracks[i] = PmsTrack;
            else if (type == QLatin1String("DLS") || i == 1)
                m_tracks[i] = DlsTrack; // any other Track2Type is written by the lock system
            else
                m_tracks[i] = NoTrack;
        }
        m_dlsType = ReadConf(m_driverPath, QStringLiteral("DlsType"));
        reportInitDone(QStringLiteral("1.1"));
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

bool ParseXML_DLSClass::holds(const QString &condition) const
{
    if (condition == QLatin1String("ResBased"))
        return m_dlsType != QLatin1String("RoomBased") && m_dlsType != QLatin1String("RoomMove");
    if (condition == QLatin1String("RoomMove"))
        return m_dlsType == QLatin1String("RoomMove");
    if (condition.size() == 9 && condition.startsWith(QLatin1String("Track"))) {
        const int i = condition.at(5).digitValue() - 1;
        if (i < 0 || i > 2)
            return false;
        return m_tracks[i] == (condition.endsWith(QLatin1String("PMS")) ? PmsTrack : DlsTrack);
    }
    return true;
}

void ParseXML_DLSClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    if (!m_parsePath.isEmpty() && ReadConf(m_parsePath, QStringLiteral("InLineSchema")) != QLatin1String("N"))
        OnMonDisplay(MonMessLvl3, m_className
                                      + QStringLiteral(" SetSchemaCache-->Error: InLineSchema not allowed (set "
                                                       "InLineSchema=\"N\" in ")
                                      + GetConfFileName() + QLatin1Char(')'));
    const auto condition = [this](const QString &name) { return holds(name); };
    for (const SchemaRow &schema : xmlDlsTable().schemas()) {
        if (!schema.condition.isEmpty() && !holds(schema.condition))
            continue;
        XmlDocClass *doc = schema.isOut() ? poOutXml : poInXml;
        if (doc)
            doc->AddSchemaCache(schema.xdrText(condition), nullptr);
    }
}

void ParseXML_DLSClass::sendToPeer(const QString &record, qint32 &piResult)
{
    OnSend(record, piResult, PeerMonitorCopy(m_col, record));
}

QString ParseXML_DLSClass::GetMonMask(const Variant &psBuffer)
{
    return MaskedPeerDocument(psBuffer);
}

void ParseXML_DLSClass::WriteSimRec(qint16 &piRecNum)
{
    SendPeerSample(*this, m_col, m_xmlOut, m_xmlPeer, piRecNum, peerForm);
}

void ParseXML_DLSClass::ReadSimRec(qint16 &piRecNum)
{
    ReceivePeerSample(*this, m_xmlIn, m_xmlPeer, piRecNum, peerForm);
}

bool ParseXML_DLSClass::peerForm(XmlDocClass &action, XmlDocClass &peer)
{
    return ConvertToPeer(action, peer, false, PeerName);
}

void ParseXML_DLSClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    try {
        const QString action = loadXmlOut(psXmlOut);
        if (action == QLatin1String("LinkStart")) {
            // The lock system opens the link with its own description.
            return;
        } else if (action == QLatin1String("LinkEnd")) {
            if (linkState() == LinkEndReq) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        } else if (action == QLatin1String("LinkAlive") || action == QLatin1String("LinkPmsConf")) {
            sendToPeer(m_xmlOut.Xml(true, true), piResult);
        } else if (ConvertToPeer(m_xmlOut, m_xmlPeer, m_xmlPeer.PackEmptyAttr(), PeerName)) {
            sendToPeer(m_xmlPeer.Xml(true, true), piResult);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), m_className + QStringLiteral("/Send"), error.description(), QString(), -1);
        piResult |= 0x40;
    }
}

void ParseXML_DLSClass::Received(const QString &psBuffer)
{
    try {
        try {
            m_xmlPeer.LoadXml(psBuffer);
        } catch (const RaisedError &) {
            return; // not a document: dropped
        }
        if (!m_xmlPeer.XmlError().isEmpty() || m_xmlPeer.Xml(false).isEmpty())
            return;
        m_xmlPeer.SelectRootElement();
        const QString root = m_xmlPeer.GetElementName();
        if (root == QLatin1String("Schema") || root == QLatin1String("LinkEnd") || root == QLatin1String("LinkAlive")
            || root == QLatin1String("LinkStart"))
            throw RaisedError(Parse_NotSupported, QString(),
                              QStringLiteral("Incomming \"") + root + QStringLiteral("\" are not supported"));
        if (root == QLatin1String("LinkDescription")) {
            linkSetUp(psBuffer);
            return;
        }
        const bool converted
            = ConvertFromPeer(m_xmlPeer, m_xmlIn, m_xmlIn.PackEmptyAttr(),
                              [this](const QString &name) { return m_xmlPeer.GetAttrNameVal(PeerName(name)); });
        if (!converted)
            return; // no schema of this driver: dropped
        if (m_xmlIn.SchemaName().isEmpty())
            throw RaisedError(Parse_Schema, QString(), QStringLiteral("No valid Schema for \"") + root + u'"');
        const QString invalid = m_xmlIn.XmlError();
        if (!invalid.isEmpty()) {
            // Reported, not passed on: the PMS side gets only valid documents.
            OnMonDisplay(MonErrMsg, QStringLiteral("Invalid document of the lock system (") + root
                                        + QStringLiteral("):\"") + invalid + u'"');
            return;
        }
        if (ignoreResync())
            return;
        OnReceived(&m_xmlIn);
    } catch (const RaisedError &error) {
        OnError(error.number(), m_className + QStringLiteral("/Received"), error.description(), QString(), -1);
    }
}

void ParseXML_DLSClass::linkSetUp(const QString &psBuffer)
{
    m_xmlIn.LoadXml(psBuffer);
    m_xmlIn.SelectRootElement();
    if (!HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("InterfaceFamily"))))
        m_xmlIn.SetAttrNameVal(QStringLiteral("InterfaceFamily"), QStringLiteral("DL"));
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
    if (linkState() < LinkAlive)
        m_resyncDeadline = EventLoop::current().now().addSecs(ResyncQuietSeconds);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
}

bool ParseXML_DLSClass::ignoreResync()
{
    m_xmlIn.SelectRootElement();
    if (m_xmlIn.GetElementName() != QLatin1String("DataResync")
        || HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("RoomNum")))
        || HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("GuestNum"))))
        return false;
    if (!(m_resyncOption == 1
          || (m_resyncOption == 2 && m_resyncDeadline.isValid() && m_resyncDeadline >= EventLoop::current().now())))
        return false;
    OnMonDisplay(MonMessLvl3,
                 QStringLiteral("Incoming DataResync request will be ignored (XmlConfig/DataResyncOption=\"%1\")")
                     .arg(m_resyncOption));
    // The lock system gets an empty resynchronisation when it has a schema
    // for one.
    for (const char *action : {"DataresyncStart", "DataresyncEnd"}) {
        const QString name = QString::fromLatin1(action);
        if (m_xmlOut.GetSchemaNum(name + QStringLiteral("Schema_O")) < 0)
            continue;
        std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Out_Action_") + name);
        if (!record)
            continue;
        SetRecAttr(*record, QStringLiteral("Date"), GetXmlDate());
        SetRecAttr(*record, QStringLiteral("Time"), GetXmlTime());
        if (ActionTypeToXml(*record, m_xmlOut, CharSetArg())) {
            qint32 result = 0;
            Send(m_xmlOut.Xml(false), result);
        }
    }
    return true;
}

} // namespace qor
