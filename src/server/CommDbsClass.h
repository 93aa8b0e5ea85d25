// The PMS database transport ("DBS"): moves no bytes, but offers the
// interface server statements on the PMS database (query slots, field
// reads, writes in a transaction, new ids) through the shared objects of the
// global connection its Param names.
#pragma once

#include "layers/CommMainClass.h"
#include "server/CommDbsGlobalClass.h"
#include "server/DbsResultSet.h"

#include <QList>
#include <QPointer>

namespace qor {


class PmsMisc;
class PmsPostings;
class PmsQorAction;
class ActionRecord;
struct DbPostingRecord;

// Copies element index of a results list into target when the list has
// it and, with onlyWithValue, the element has a value.
bool GetResultItem(const QList<Variant> &results, qint32 index, Variant &target, bool onlyWithValue);

class CommDbsClass : public CommMainClass
{
    Q_OBJECT
public:
    explicit CommDbsClass(QObject *parent = nullptr);
    ~CommDbsClass() override;

    // The database server of the global connection; nullptr before the
    // connection is made.
    DbsServer *dbsServer() const { return moDbsServer; }

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    // Bit 0x80 of piResult keeps the text as the value of the next write's
    // parameter; a failed write sets bit 0 (value 1) and is rolled back unless a
    // transaction of the caller was already open.
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    // A write whose values are bound (the list Query takes): each value
    // goes to the database as its kind, and the monitor shows each one.
    bool SendBound(const QString &psBuffer, const Variant &ptParamInfo, qint32 &piResult);
    qint16 State() const override;

    bool GetNextId(const QString &psTable, Variant &piIdNum) override;
    bool Query(const QString &psQuery = QString(), qint32 piSetQType = SetQuery, qint32 piQueryIdx = 0,
               const Variant &ptParamInfo = Variant()) override;
    // The same with the values that come back: the slot AddQuery took (and
    // AddQuery for a SetQuery beyond the last slot), the statement of a
    // RefrQuery.
    bool QueryRef(QString &psQuery, qint32 &piSetQType, qint32 &piQueryIdx, Variant &ptParamInfo);
    Variant ReadField(const Variant &psField, qint32 piQueryIdx = 0) override;
    bool FieldExist(const Variant &psFieldInfo, qint32 piQueryIdx = 0) override;
    bool NextRec(qint32 piQueryIdx = 0) override;
    bool FirstRec(qint32 piQueryIdx = 0);
    // A transaction around several writes (they nest); false when the
    // database refuses.
    bool BeginTrans();
    bool CommitTrans();
    bool RollBackTrans();
    qint32 RecCount(qint32 piQueryIdx = 0);
    // Runs the statement into a slot of its own and reads the first column
    // of its first record into the buffer; the slot is given back.
    bool ReadStream(const QString &psQuery, QString &psBuffer);

    // Books one posting line through the posting component, choosing its
    // member by the kind of posting and the component's installed version.
    bool PostSimple(DbPostingRecord &poDb, qint32 piDbIdx, ActionRecord &poQor);
    using CommMainClass::PostSimple;
    // Hands an action of the global record to the action component (or, for
    // a check detail, to the posting component) and writes the answer back.
    bool MorAction(ActionRecord &poQorAction, qint32 piRcvType, qint32 piMsgType, Variant &psMsgTxtReply,
                   Variant &piYmesIdReply, Variant &piIcfgId);
    using CommMainClass::MorAction;

    PmsPostings *postings() const { return moPostings; }
    PmsQorAction *qorAction() const { return moQorAction; }

    // An observer of the names the field reads ask for, for a test that
    // records which reads its runs reach; none is installed otherwise, and
    // a read then costs one test of a null pointer.
    using ReadObserver = void (*)(const QString &field);
    static void setReadObserver(ReadObserver observer) { s_readObserver = observer; }

    qsizetype slotCount() const { return m_slots.size(); }
    bool slotTaken(qint32 index) const { return index >= 0 && index < m_slots.size() && m_slots.at(index); }

private:
    void report(qint32 number, const QString &source, const QString &description, const QString &action = QString(),
                qint32 msgBox = -1) const;
    void SetCommState(qint16 state) const;
    qint16 GetDbsState() const;
    qint32 GetHotelName(Variant &hotel);
    void setQuery(const QString &statement, qint32 slot, const Variant &params);
    bool write(const QString &psBuffer, const Variant &ptParamInfo, qint32 &piResult, const QString &monText);
    void checkConnection() const;
    bool FieldExistInTbl(const QString &table, const QString &column);
    DbsResultSet *slot(qint32 index) const;
    QString morErr() const;
    [[noreturn]] void dbFailure(const QObject *source) const;
    void show(qint32 type, const QString &text) const;
    void initSteps(ObjPropertyCol &poComm);
    void allowSteps(qint16 state);

    mutable qint16 miCommState = CommOff;
    qint16 miAllowState = CommOff;
    mutable qint32 mlMaxState = CommOff;
    ObjPropertyCol *m_col = nullptr;
    QList<QPointer<DbsResultSet>> m_slots;
    QPointer<CommDbsGlobalClass> moGlobalDbs;
    QPointer<DbsServer> moDbsServer;
    QPointer<DbsGlobalStatus> moGlobalStatus;
    PmsMisc *moMisc = nullptr;
    PmsPostings *moPostings = nullptr;
    PmsQorAction *moQorAction = nullptr;
    qint32 mlQorNum = 0;
    Variant mvXcedId;
    Variant mvLoginName;
    bool mvDbsDebugMode = false;
    Variant mvSendParam = Variant::null();
    bool m_hasSendParam = false;
    QString m_commPath;
    mutable bool m_refreshing = false;
    static inline ReadObserver s_readObserver = nullptr;
};

// Whether the last query of the slot returned a row; a transport that is
// no database counts as having one, so its callers read on as before.
bool HasQueryRows(CommMainClass &comm, qint32 slot = 0);

} // namespace qor
