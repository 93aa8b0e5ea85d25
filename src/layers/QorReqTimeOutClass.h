// A stand-alone watcher of outstanding requests: a driver that sends a
// request to its device and waits for the answer starts a request with a
// copy of its global action record, an identification and a time-out, stops
// it when the answer comes, and hears ReqExpired for every request whose
// deadline passed first. The request queue serves the link controller; this
// watcher is for drivers that want no more than this.
//
// Start times are automation dates; deadlines run on the monotonic clock.
#pragma once

#include "actions/ActionRecord.h"
#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QVector>

namespace qor {

class ObjPropertyCol;
class TimerControl;

// The owner's side of a watcher.
class QorReqTimeOutEvents
{
public:
    virtual ~QorReqTimeOutEvents() = default;
    // The deadline of one request passed; the arguments are copies.
    virtual void ReqExpired(const ActionRecord &poQorGbl, double ptStartTime, const Variant &psActIdent) = 0;
};

struct ReqEntry
{
    double StartTime = 0;   // automation date
    double TimeOutTime = 0; // automation date
    Variant ActIdent;
    ActionRecord GblRec;
    qint64 deadlineMs = 0;

    // Active while the record's first member has a value.
    bool isActive() const;
};

class QorReqTimeOutClass : public QObject
{
    Q_OBJECT
public:
    // The record type of the requests.
    static const QString RecordType;

    explicit QorReqTimeOutClass(QObject *parent = nullptr);
    ~QorReqTimeOutClass() override;

    void SetEvents(QorReqTimeOutEvents *sink) { m_events = sink; }

    // Binds the watcher's timer "tim" & ObjName & "QorReqTimeOut" to the
    // object's window; the interval is bounded to 1 to 65535 ms (1000 below 1).
    void Init(ObjPropertyCol &poCol, qint32 piInterval = 1000);

    // True when a matching request is active and the timer runs; with
    // pbGetActIdent the request's identification is written back.
    bool Enabled(Variant &psActIdent, bool pbGetActIdent = false) const;
    // Starts a request. A start time that is neither a date nor an ISO date
    // text becomes now and is written back. Raises for a record of another
    // type than Qor_Gbl_Action.
    void StartReq(const ActionRecord &poQorGbl, qint32 piTimeOutSec, const Variant &psActIdent,
                  Variant &ptStartTime);
    void StartReq(const ActionRecord &poQorGbl, qint32 piTimeOutSec, const Variant &psActIdent);
    // A copy of the first matching request's record, or an empty record.
    ActionRecord GetReq(Variant &psActIdent, bool pbGetActIdent = false) const;
    // Stops every matching request; the record of the last one stopped, or
    // an empty record.
    ActionRecord StopReq(const Variant &psActIdent);

    int count() const { return int(m_items.size()); }
    int interval() const;
    bool isRunning() const;

private:
    bool found(const ReqEntry &item, const QString &ident) const;
    int findFirst(const Variant &psActIdent) const;
    bool packReq();
    void sendTimeoutTick();
    static ActionRecord emptyRecord();

    QVector<ReqEntry> m_items;
    QorReqTimeOutEvents *m_events = nullptr;
    QPointer<TimerControl> m_timer;
};

} // namespace qor
