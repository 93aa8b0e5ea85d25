// The workstation link parser.
#include "qorbusi/ParseBusiClass.h"

#include "actions/ActionNames.h"
#include "core/QorErrorModule.h"
#include "core/RunGuarded.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommNoneClass.h"
#include "qorbusi/CommWsMainClass.h"

namespace qor::busi {

namespace {
const QString ReadSource = QStringLiteral("ParseXmlClass/ReadRec");
const QString WriteSource = QStringLiteral("ParseXmlClass/WriteRec");
const QString NotSent = QStringLiteral("impossible to send this record");
const QString AllAttributes = QStringLiteral(".//@*");
const QString CryptogramAttr = QStringLiteral("Cryptogram");
} // namespace

ParseBusiClass::ParseBusiClass() : m_transport(std::make_unique<CommNoneClass>())
{
    SetLinkState(LinkEnd);
    m_linkAllow = -2;
}

ParseBusiClass::~ParseBusiClass() = default;

bool ParseBusiClass::Init(BusiErrorClass *error, Events events)
{
    m_error = error;
    m_events = std::move(events);
    for (XmlDocClass *doc : {&m_xmlOut, &m_xmlIn, &m_linkDescription, &m_action, &m_actionSchema})
        doc->Init(QStringLiteral("N"), m_error);
    return true;
}

void ParseBusiClass::setTransportMaker(TransportMaker maker)
{
    m_makeTransport = std::move(maker);
}

bool ParseBusiClass::Connect(const QString &psMsqOutName, const QString &psMsqInName, qint32 piMsqType,
                             SysTrayForm *poSysTray)
{
    m_transport.reset();
    if (m_makeTransport)
        m_transport = m_makeTransport(piMsqType);
    if (!m_transport)
        m_transport = std::make_unique<CommNoneClass>(piMsqType);
    if (!m_transport->Init(psMsqOutName, psMsqInName, this, poSysTray))
        return false;
    return m_transport->Connect();
}

bool ParseBusiClass::Closed(qint32 piCommState)
{
    if (m_linkState > LinkEnd) {
        SetLinkState(LinkEnd);
        if (m_transport && m_transport->State() == CommSync) {
            CreateLinkXml(m_xmlOut, QStringLiteral("LinkEnd"));
            m_transport->send(m_xmlOut.Xml(true), true);
        }
    }
    if (!m_transport)
        return true;
    return m_transport->Closed(piCommState);
}

void ParseBusiClass::SetLinkState(qint16 piLinkState)
{
    if (piLinkState == m_linkState)
        return;
    m_linkState = piLinkState;
    if (m_events.changeLinkState)
        m_events.changeLinkState(piLinkState);
}

qint32 ParseBusiClass::CommState()
{
    return m_transport ? m_transport->State() : qint32(CommOff);
}

void ParseBusiClass::OnChangeCommState(qint32 piCommState)
{
    if (m_events.changeCommState)
        guarded(QStringLiteral("ParseXmlClass/ChangeCommState"), [&] { m_events.changeCommState(piCommState); });
}

void ParseBusiClass::guarded(const QString &source, const std::function<void()> &step)
{
    // The report reaches the owner's handlers too; one that fails in turn
    // still leaves the error stored.
    if (m_error)
        m_error->Guarded(source, step);
    else
        RunGuarded(step);
}

void ParseBusiClass::reportStateError(const QString &name, bool trailingBlank)
{
    m_error->SetError(Parse_LinkState, ReadSource,
                      QStringLiteral("undef. state LinkAllow=\"%1\"/LinkState=\"%2\"  for \"%3\"%4")
                          .arg(m_linkAllow)
                          .arg(m_linkState)
                          .arg(name, trailingBlank ? QStringLiteral(" ") : QString()));
}

void ParseBusiClass::ReadRec(const QString &psRecParam, const QString &psRoad)
{
    guarded(psRoad.isEmpty() ? ReadSource : psRoad, [&] { readRecord(psRecParam, Origin::Wire); });
}

void ParseBusiClass::ReadTableRec(const QString &psRecParam)
{
    guarded(ReadSource, [&] { readRecord(psRecParam, Origin::Table); });
}

void ParseBusiClass::acceptLinkDescription(Origin origin)
{
    m_linkDescription.LoadXml(m_xmlIn.Xml(true));
    const Variant offered = m_linkDescription.GetAttrNameVal(CryptogramAttr);
    if (origin == Origin::Table) {
        m_tableCryptogram = offered;
    } else {
        // The key of the server is the one of the interface tables: a wire
        // record must not bring in a key of its own.
        const QString tableKey = m_tableCryptogram.isNull() ? QString() : m_tableCryptogram.toString();
        const QString offeredKey = offered.isNull() ? QString() : offered.toString();
        m_linkDescription.SelectRootElement();
        m_linkDescription.RemoveItemSelection(QStringLiteral(".//@") + CryptogramAttr);
        m_linkDescription.SelectRootElement();
        if (!tableKey.isEmpty())
            m_linkDescription.SetAttrNameVal(CryptogramAttr, tableKey);
        // Reported only once the wire's key is gone: inside a call of the
        // host's (its own channel) what the host's handler raises on the
        // report ends the record's handling here, and the next announcement
        // must not encipher the session key under a key from the wire.
        if (offeredKey != tableKey) {
            m_error->SetError(Parse_QorAuthKey, ReadSource,
                              QStringLiteral("the Cryptogram of \"LinkDescription\" differs from the interface "
                                             "table's; the table's key is kept"),
                              QStringLiteral("check the server's key in the interface tables"));
        }
    }
    m_xmlIn.ClearSchemaCache(QString());
    m_xmlOut.ClearSchemaCache(QString());
    SetLinkState(LinkStart);
}

void ParseBusiClass::readRecord(const QString &text, Origin origin)
{
    m_xmlIn.LoadXml(text);
    m_xmlIn.SelectRootElement();
    const QString name = m_xmlIn.GetElementName().toString();
    const bool linkRecord = name == u"LinkEnd" || name == u"LinkStart" || name == u"LinkAlive";
    if (!linkRecord) {
        if (name == u"LinkPmsConf") {
            m_error->SetError(Parse_InvRecType, ReadSource, QStringLiteral("Incompatible version of Qor5.Exe detected"),
                              QStringLiteral("Please update the Qor5.Exe >= 4.0.0"));
            return;
        }
        if (name == u"LinkDescription") {
            if (m_linkAllow > -2)
                acceptLinkDescription(origin);
            else
                reportStateError(name, true);
            return;
        }
        if (name == u"Schema") {
            if (m_linkAllow <= -2 || m_linkState <= -2) {
                reportStateError(name, true);
                return;
            }
            const QString schemaName = m_xmlIn.GetAttrNameVal(QStringLiteral("name")).toString();
            const QString schemaText = m_xmlIn.Xml(true);
            if (schemaName.endsWith(u"_O")) {
                m_xmlOut.AddSchemaCache(schemaText);
            } else if (schemaName.endsWith(u"_I")) {
                m_xmlIn.AddSchemaCache(schemaText);
            } else {
                m_error->SetError(
                    Parse_Schema, ReadSource,
                    QStringLiteral("\"%1\" invalid schema name (without \"_I\" or \"_O\")").arg(schemaName),
                    QStringLiteral("the schema will add as \"Schema_I\" and \"Schema_O\""));
                m_xmlOut.AddSchemaCache(schemaText);
                m_xmlIn.AddSchemaCache(schemaText);
            }
            if (m_linkState == LinkAlive && m_events.changeSchema)
                m_events.changeSchema();
            return;
        }
        if (m_linkAllow <= -2 || m_linkState <= -2) {
            reportStateError(name, false);
            return;
        }
        if (m_xmlIn.SchemaName().isEmpty()) {
            m_error->SetError(Parse_Schema, ReadSource, QStringLiteral("no valid Schema for \"%1\"").arg(name));
            return;
        }
    }
    const QString parseError = m_xmlIn.XmlError();
    if (!parseError.isEmpty()) {
        // A record that does not parse or breaks its schema is not handed on.
        m_error->SetError(Xml_Parse, ReadSource, QStringLiteral("ParseXmlError:[%1]").arg(parseError));
        return;
    }
    const QString record = m_xmlIn.Xml(true);
    if (record.isEmpty())
        return;
    if (m_events.onComm)
        m_events.onComm(record);
}

bool ParseBusiClass::WriteRec(const QString &psXmlRec, bool pbSyncRec)
{
    m_xmlOut.LoadXml(psXmlRec);
    m_xmlOut.SelectRootElement();
    if (m_linkAllow == -2) {
        m_error->SetError(Parse_LinkState, WriteSource,
                          QStringLiteral("invalid state LinkAllow=\"%1\" to write record:\"%2\"")
                              .arg(m_linkAllow)
                              .arg(m_xmlOut.GetElementName().toString()),
                          NotSent);
        return false;
    }
    const QString text = m_xmlOut.Xml(true);
    const QString parseError = text.isEmpty() ? QString() : m_xmlOut.XmlError();
    if (!text.isEmpty() && parseError.isEmpty())
        return m_transport && m_transport->send(text, pbSyncRec);
    m_error->SetError(Xml_Parse, WriteSource, QStringLiteral("invalid or empty moXmlOut:") + parseError, NotSent);
    return false;
}

// --- the current outgoing action -----------------------------------------

bool ParseBusiClass::isVisibleParam(qint32 position)
{
    if (m_action.GetItemType(position) != 2)
        return false;
    const QString name = m_action.GetItemName(position);
    if (name == u"xmlns")
        return false;
    return !m_actionSchema.SelectItemList(
        QStringLiteral(".//AttributeType[@name=\"%1\" and @default=\"\"]").arg(name));
}

bool ParseBusiClass::isRequiredParam(const QString &name)
{
    return m_actionSchema.SelectItemList(
        QStringLiteral(".//AttributeType[@name=\"%1\" and @required=\"yes\"]").arg(name));
}

bool ParseBusiClass::stopAtVisible(qint32 from)
{
    m_action.SelectItemList(AllAttributes);
    const qint32 count = m_action.GetItemCount();
    for (m_paramPos = from; m_paramPos < count; ++m_paramPos) {
        if (isVisibleParam(m_paramPos))
            return true;
    }
    return false;
}

bool ParseBusiClass::ActionSet(const QString &psActionName)
{
    const QString source = QStringLiteral("ParseXmlClass/ActionSet");
    const QString schemaName = psActionName + QStringLiteral("Schema_O");
    const QString schemaText = m_xmlOut.GetSchemaNameXml(schemaName);
    auto invalid = [&] {
        m_error->SetError(Parse_Schema, source, QStringLiteral("Invalid SchemaName:\"%1\"").arg(schemaName),
                          QStringLiteral("Action not set!"));
        return false;
    };
    if (schemaText.isEmpty())
        return invalid();
    m_action.ClearSchemaCache(QString());
    m_action.AddSchemaCache(schemaText);
    m_actionSchema.LoadXml(schemaText);
    if (!CreateActionXml(schemaName, m_action, m_error))
        return invalid();
    if (stopAtVisible(0))
        return true;
    m_error->SetError(Parse_Schema, source, QStringLiteral("No valid attribute found in Schema:\"%1\"").arg(schemaName),
                      QStringLiteral("Action not set!"));
    return false;
}

QString ParseBusiClass::ActionName() const
{
    return m_action.GetElementName().toString();
}

bool ParseBusiClass::ActionSend(const QString &psActionName)
{
    const QString source = QStringLiteral("ParseXmlClass/ActionSend");
    const QString notSent = QStringLiteral("Action not send!");
    m_action.SelectRootElement();
    const QString current = m_action.GetElementName().toString();
    if (current != psActionName) {
        m_error->SetError(
            Parse_Schema, source,
            QStringLiteral("Invalid ActionName:\"%1\" / The current ActionSet is:\"%2\"").arg(psActionName, current),
            notSent);
        return false;
    }
    m_xmlOut.LoadXml(m_action.Xml(true));
    QStringList emptyNames;
    if (m_xmlOut.SelectItemList(AllAttributes)) {
        for (qint32 i = 0; i < m_xmlOut.GetItemCount(); ++i) {
            if (m_xmlOut.GetItemNumVal(i).toString().isEmpty())
                emptyNames << m_xmlOut.GetItemName(i);
        }
    }
    for (const QString &name : emptyNames)
        m_xmlOut.RemoveItemSelection(QStringLiteral(".//@") + name);
    m_xmlOut.SelectRootElement();
    const QString parseError = m_xmlOut.XmlError();
    if (!parseError.isEmpty()) {
        m_error->SetError(Xml_Parse, source,
                          QStringLiteral("XmlParseError:\"%1\" / by Action:\"%2\"").arg(parseError, psActionName),
                          notSent);
        return false;
    }
    QString replyName;
    QString requestName;
    const qint32 kind
        = GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + psActionName), replyName, requestName);
    const qint32 state = CommState();
    if (kind == 8) {
        m_error->SetError(Parse_InvRecType, source, QStringLiteral("Undefined ActionType: \"%1\"").arg(psActionName),
                          notSent);
        return false;
    }
    if (kind == 0 && (state == CommSync || state == CommAsyn))
        return WriteRec(m_xmlOut.Xml(true), false);
    if ((kind == 1 || kind == 3) && state == CommSync)
        return WriteRec(m_xmlOut.Xml(true), true);
    m_error->SetError(
        Comm_State, source,
        QStringLiteral("Insufficient CommState=\"%1\" for ActionType:\"%2\"").arg(CommStateToStr(state), psActionName),
        notSent);
    return false;
}

bool ParseBusiClass::ParamGetNext(QString &psParam, bool &pbRequired, bool &pbEot)
{
    m_action.SelectItemList(AllAttributes);
    const qint32 count = m_action.GetItemCount();
    if (m_paramPos < 0 || m_paramPos >= count) {
        m_error->SetError(Parse_Schema, QStringLiteral("ParseXmlClass/ParamGetNext"),
                          QStringLiteral("Param number:\"%1\" not exist").arg(m_paramPos),
                          QStringLiteral("ParamGetNext impossible!"));
        return false;
    }
    psParam = m_action.GetItemName(m_paramPos);
    pbRequired = isRequiredParam(psParam);
    if (!stopAtVisible(m_paramPos + 1)) {
        m_paramPos = count;
        pbEot = true;
    }
    return true;
}

bool ParseBusiClass::ParamListReset()
{
    if (stopAtVisible(0))
        return true;
    m_error->SetError(Parse_Schema, QStringLiteral("ParseXmlClass/ParamListReset"),
                      QStringLiteral("No valid attribute found in the current Action"),
                      QStringLiteral("ParamListReset impossible!"));
    return false;
}

void ParseBusiClass::setParam(const QString &name, const Variant &value, bool &found)
{
    m_action.SelectItemList(AllAttributes);
    found = m_action.SetItemNameVal(name, value);
}

bool ParseBusiClass::ParamSet(const QString &psParamName, Variant &psValue)
{
    if (!HasValue(psValue))
        psValue = Variant(QString::fromLatin1(""));
    bool found = false;
    setParam(psParamName, psValue, found);
    if (found)
        return true;
    m_error->SetError(Parse_Schema, QStringLiteral("ParseXmlClass/ParamSet"),
                      QStringLiteral("Attribute:\"%1\" not found in Schema").arg(psParamName),
                      QStringLiteral("Parameter not set!"));
    return false;
}

bool ParseBusiClass::ParamSetExist(const QString &psParamName, const Variant &pvValue)
{
    bool wasOff = false;
    m_error->GetEventOff(wasOff);
    if (!wasOff)
        m_error->SetEventOff(true);
    bool found = false;
    setParam(psParamName, pvValue, found);
    if (!wasOff)
        m_error->SetEventOff(false);
    return found;
}

bool ParseBusiClass::ParamGetExist(const QString &psParamName, Variant &pvValue)
{
    m_action.SelectItemList(AllAttributes);
    pvValue = m_action.GetItemNameVal(psParamName);
    return !pvValue.isEmpty() && !pvValue.isNull();
}

bool ParseBusiClass::ParamGet(const QString &psParamName, Variant &psValue)
{
    if (ParamGetExist(psParamName, psValue))
        return true;
    m_error->SetError(Parse_ItemNotFound, QStringLiteral("ParseXmlClass/ParamGet"),
                      QStringLiteral("Attribute:\"%1\" not found in Xml").arg(psParamName),
                      QStringLiteral("Parameter not get!"));
    return false;
}

} // namespace qor::busi
