// The transport interface: an abstract transport that writes bytes to the
// device line and hands up what it reads. The database members serve the
// interface server's PMS database transport; every other transport answers
// them with False or an empty value.
#pragma once

#include "layers/LayerObject.h"

#include <functional>

namespace qor {

class ObjPropertyCol;

// Transport states.
enum CommStateEnum : qint16 {
    CommSync = 0,
    CommAsyn = -1,
    CommOff = -2,
    CommDisbl = -3,
};

// Query types of the database transport's Query.
enum QueryTypeEnum : qint32 {
    SetQuery = 0,
    AddQuery = 1,
    SubQuery = 2,
    RefrQuery = 3,
};

// The owner's side of a transport.
class CommMainEvents : public LayerEvents
{
public:
    virtual void ChangeCommState(qint16 piState) = 0;
    // Everything read in one go.
    virtual void OnReceived(const QString &psBuffer) = 0;
    // What was handed over (or could not be: bit 0, value 1, of piResult).
    virtual void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) = 0;
};

class CommMainClass : public LayerObject
{
    Q_OBJECT
public:
    explicit CommMainClass(QObject *parent = nullptr);
    ~CommMainClass() override;

    void SetCommEvt(CommMainEvents *sink) { bindEvents(sink); }
    CommMainEvents *CommEvt() const { return static_cast<CommMainEvents *>(boundEvents()); }

    // Relays of the events.
    void OnReceived(const QString &psBuffer);
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer);
    void ChangeCommState(qint16 piState);

    virtual bool Init(ObjPropertyCol &poComm);
    // Asks for a state: 0 opens or allows the connection, -2 closes it.
    virtual bool CommAllow(qint16 piState);
    // Writes the bytes (an empty buffer writes nothing) and raises OnSend,
    // also after a failure, with bit 0 (value 1) of piResult set. False with
    // that bit: the send failed, no byte of it counts as sent (refused, or
    // the connection went before its bytes were written). True without it:
    // written, or still on its way (SendUnconfirmed).
    virtual bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString());
    bool Send(const QString &psBuffer);
    virtual qint16 State() const;

    // Whether a send that returned still has bytes on their way: the channel
    // took them but has not yet told that it wrote them all. Such a send
    // succeeds or fails only later.
    virtual bool SendUnconfirmed() const;
    // Runs outcome once for the newest send handed over: with 0 when all of
    // its bytes were written, with bit 0 (value 1, the transport could not
    // send) when the connection went before that. Each send is settled by
    // its own bytes, oldest first; a wait for them that gives up decides
    // nothing. Runs at once with 0 when nothing is on its way.
    virtual void AwaitSendOutcome(const std::function<void(qint32 piResult)> &outcome);
    // Told by the owner's send road around each record it hands down:
    // whether that record goes again when its send fails (its source keeps
    // it in a receive journal until it got through). A transport that holds
    // a send back behind an earlier one still on its way fails the later
    // one with the earlier only when both go again.
    void SetSendsGoAgain(bool pbGoAgain) { mbSendsGoAgain = pbGoAgain; }
    bool SendsGoAgain() const { return mbSendsGoAgain; }

    // Database access; real only in the PMS database transport.
    virtual bool GetNextId(const QString &psTable, Variant &piIdNum);
    virtual bool Query(const QString &psQuery = QString(), qint32 piSetQType = SetQuery, qint32 piQueryIdx = 0,
                       const Variant &ptParamInfo = Variant());
    virtual Variant ReadField(const Variant &psField, qint32 piQueryIdx = 0);
    virtual bool FieldExist(const Variant &psFieldInfo, qint32 piQueryIdx = 0);
    virtual bool NextRec(qint32 piQueryIdx = 0);
    virtual bool PostSimple(QObject *poDb, qint32 piDbIdx, QObject *poQor);
    virtual bool MorAction(QObject *poQorAction, qint32 piRcvType = 3, qint32 piMsgType = 0,
                           const Variant &psMsgTxtReply = QString(), const Variant &piYmesIdReply = 0,
                           const Variant &piIcfgId = Variant());

private:
    bool mbSendsGoAgain = false;
};

} // namespace qor
