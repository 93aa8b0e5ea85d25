// The multi-client server transport interface of the interface servers: one
// listening end serves many clients, each known by its index.
#pragma once

#include "layers/LayerObject.h"

namespace qor {

class ObjPropertyCol;

// The owner's side of a server transport.
class CommMainSvrEvents : public LayerEvents
{
public:
    virtual void ChangeCommState(qint16 piState, const Variant &piMsqIdx) = 0;
    // A message and the index of the client to answer.
    virtual void OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx) = 0;
    virtual void OnSend(const QString &psBuffer, const Variant &piMsqIdx, bool pbSync) = 0;
};

class CommMainSvrClass : public LayerObject
{
    Q_OBJECT
public:
    explicit CommMainSvrClass(QObject *parent = nullptr);
    ~CommMainSvrClass() override;

    void SetCommEvt(CommMainSvrEvents *sink) { bindEvents(sink); }
    CommMainSvrEvents *CommEvt() const { return static_cast<CommMainSvrEvents *>(boundEvents()); }

    // Relays of the events.
    void ChangeCommState(qint16 State, const Variant &MsqIdx);
    void OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx);
    void OnSend(const QString &psBuffer, const Variant &piMsqIdx, bool pbSync);

    // psInName names the listening end: a TCP port as text, or the name of
    // the incoming queue.
    virtual bool Init(const QString &psInName, ObjPropertyCol &poCol);
    // Opens the listening end; a state below -1 means it could not.
    virtual qint16 Connect();
    virtual bool Closed();
    virtual void Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync);
    virtual QString MsqName(const Variant &piMsqIdx) const;
    virtual qint16 State(const Variant &piMsqIdx = 0) const;
    virtual void SetState(const Variant &piMsqIdx, qint16 piState);
};

} // namespace qor
