// The link layer of a workstation connection: it owns the transport to the
// interface server, keeps the workstation link state and the schemas that
// the server published (the actions the workstation may send, the replies it
// may receive), sorts every incoming record into link record, schema or
// reply, gates every outgoing record, and builds one outgoing action at a
// time from its published schema.
//
// The server's RSA key is taken only from the link description that the
// owner loads from the interface tables (ReadTableRec); a link description
// from the wire restarts the schema set but never changes that key.
#pragma once

#include "core/Variant.h"
#include "qorbusi/XmlDocClass.h"

#include <QString>

#include <functional>
#include <memory>

namespace qor::busi {

class BusiErrorClass;
class CommWsMainClass;
class SysTrayForm;

class ParseBusiClass
{
public:
    struct Events
    {
        std::function<void(qint16 linkState)> changeLinkState;
        std::function<void(qint32 commState)> changeCommState;
        std::function<void()> changeSchema;
        // A record for the owner: link records and replies.
        std::function<void(const QString &record)> onComm;
    };
    // Makes the transport of a kind (0 message queue, 2 database table, any
    // other TCP).
    using TransportMaker = std::function<std::unique_ptr<CommWsMainClass>(qint32 msqType)>;

    ParseBusiClass();
    ~ParseBusiClass();
    ParseBusiClass(const ParseBusiClass &) = delete;
    ParseBusiClass &operator=(const ParseBusiClass &) = delete;

    bool Init(BusiErrorClass *error, Events events);
    void setTransportMaker(TransportMaker maker);

    bool Connect(const QString &psMsqOutName, const QString &psMsqInName, qint32 piMsqType, SysTrayForm *poSysTray);
    // Ends the link and closes the transport, which then counts its state as
    // piCommState (without telling anybody).
    bool Closed(qint32 piCommState = -2);
    qint16 LinkState() const { return m_linkState; }
    void SetLinkState(qint16 piLinkState);
    qint16 LinkAllow() const { return m_linkAllow; }
    void SetLinkAllow(qint16 piLinkState) { m_linkAllow = piLinkState; }
    qint32 CommState();
    BusiErrorClass *QorError() const { return m_error; }

    // The current outgoing action and its parameter walk.
    bool ActionSet(const QString &psActionName);
    QString ActionName() const;
    bool ActionSend(const QString &psActionName);
    bool ParamGetNext(QString &psParam, bool &pbRequired, bool &pbEot);
    bool ParamListReset();
    bool ParamSet(const QString &psParamName, Variant &psValue);
    bool ParamSetExist(const QString &psParamName, const Variant &pvValue);
    bool ParamGet(const QString &psParamName, Variant &psValue);
    bool ParamGetExist(const QString &psParamName, Variant &pvValue);

    // One record from the server, as the transport received it. An error
    // that its handling raises (the owner's included) is reported with its
    // own number and description under psRoad, the source of the road that
    // received it (without one, this member's); nothing leaves, so the road
    // goes on with its next record.
    void ReadRec(const QString &psRecParam, const QString &psRoad = QString());
    // One record of the interface tables (the link description and the
    // schemas that the owner loads); the table's link description is the
    // one that carries the server's key. Errors as for ReadRec.
    void ReadTableRec(const QString &psRecParam);
    bool WriteRec(const QString &psXmlRec, bool pbSyncRec);

    // Services for the transports. The owner's handling of the state runs
    // from the transports' events and timers: what it raises is reported,
    // never passed on.
    void OnChangeCommState(qint32 piCommState);
    // Runs a step of a record, a state or a transport's report; what it
    // raises is reported under source, never passed on.
    void guarded(const QString &source, const std::function<void()> &step);

    XmlDocClass &moXmlOut() { return m_xmlOut; }
    XmlDocClass &moXmlIn() { return m_xmlIn; }
    XmlDocClass &moLinkDescription() { return m_linkDescription; }
    XmlDocClass &moAction() { return m_action; }

private:
    enum class Origin { Wire, Table };
    void readRecord(const QString &text, Origin origin);
    void acceptLinkDescription(Origin origin);
    void reportStateError(const QString &name, bool trailingBlank);
    bool isVisibleParam(qint32 position);
    bool isRequiredParam(const QString &name);
    bool stopAtVisible(qint32 from);
    void setParam(const QString &name, const Variant &value, bool &found);

    BusiErrorClass *m_error = nullptr;
    Events m_events;
    TransportMaker m_makeTransport;
    std::unique_ptr<CommWsMainClass> m_transport;
    XmlDocClass m_xmlOut;
    XmlDocClass m_xmlIn;
    XmlDocClass m_linkDescription;
    XmlDocClass m_action;
    XmlDocClass m_actionSchema;
    qint32 m_paramPos = 0;
    qint16 m_linkState = 0;
    qint16 m_linkAllow = -2;
    // The server's key from the table's link description; null until one
    // was loaded.
    Variant m_tableCryptogram = Variant::null();
};

} // namespace qor::busi
