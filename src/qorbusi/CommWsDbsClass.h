// The PMS-database access of a workstation connection: numbered result-set
// slots, so that a caller can walk one query while it runs another, the
// statement writes of the transports, and the state of the connection.
// Every failure is reported to the connection's error object and answered
// with false, 0 or the empty text; nothing raises to the caller.
//
// The state is tested on every call: a database that was lost reads -2 again.
#pragma once

#include "core/Variant.h"
#include "qorbusi/BusiDbsServer.h"

#include <QString>

#include <memory>
#include <vector>

namespace qor::busi {

class BusiErrorClass;

// Query kinds.
enum BusiQueryType : qint32 { SetQuery = 0, AddQuery = 1, SubQuery = 2, RefrQuery = 3 };

class CommWsDbsClass
{
public:
    bool Init(BusiDbsServer *poServer, BusiErrorClass *poError);
    bool Connect();
    bool Closed();
    // ptParamInfo: no array, or three arrays of equal length (names
    // without ":", values, type codes).
    bool Query(QString &psQuery, qint32 &piSetQType, qint32 &piQueryIdx, Variant &ptParamInfo);
    bool GetNextId(const QString &psTable, Variant &piIdNum);
    Variant ReadField(const Variant &psField, qint32 piQueryIdx);
    // A column of the slot's result, or [table, column] of the database.
    bool FieldExist(const Variant &psFieldInfo, qint32 piQueryIdx);
    bool FirstRec(qint32 piQueryIdx);
    bool NextRec(qint32 piQueryIdx);
    qint32 RecCount(qint32 piQueryIdx);
    bool ReadStream(Variant &pvStream, const QString &psQuery);
    bool GetFieldCount(Variant &piFiledCount, qint32 piQueryIdx);
    bool GetFieldName(const Variant &piFiledNum, Variant &pvFieldValue, qint32 piQueryIdx);
    // False: keeps the text as the parameter of the next statement. True:
    // runs the statement (with that parameter bound to ":Param") in a
    // transaction of its own.
    bool WriteQ(const QString &psBuffer, bool pbSyncRec);
    // Runs the statement with its bound parameters in a transaction of its
    // own; failures are reported as WriteQ's.
    bool ExecuteBound(const QString &psStatement, const QList<BusiSqlParam> &params);
    // One posting through the PMS posting component. The department and the
    // amount without a value go as empty, the supplement texts are cut to 30
    // characters (written back); the answer status ("UR" when the component
    // gives none or fails) and the posting id (-1 when it gives none) come
    // back. False, reported with the destination, when the component fails.
    struct Posting
    {
        Variant cashier, zdcoId, totalAmount, destId, destType, guestNum, guestName, dateTime, articleNum, article,
            covers, supplementDef, supplementTel, checkNum;
        Variant answerStat; // out
        Variant postId;     // out
    };
    bool PostSimple(Posting &posting);
    // 0 connected and answering, -2 not.
    qint16 State();
    bool Sync() { return State() != 0; }

    qint32 slotCount() const { return qint32(m_slots.size()); }
    // "DbErrorCode:"<code>" / DbName:"<name>" / Description:"<text>" /<detail>".
    QString GetMorErr() const;

private:
    struct Slot
    {
        bool used = false;
        std::unique_ptr<BusiResultSet> resultSet;
    };
    void openQuery(const QString &query, qint32 slot, const Variant &paramInfo);
    BusiResultSet *resultSetOf(qint32 slot) const;
    void componentFailure(const QString &member, const QString &action = QString());

    BusiDbsServer *m_server = nullptr;
    BusiErrorClass *m_error = nullptr;
    std::vector<Slot> m_slots;
    Variant m_queryParam;
};

// The bound parameters of a parameter description, and back.
QList<BusiSqlParam> ParamsOfInfo(const Variant &ptParamInfo);
Variant InfoOfParams(const QList<BusiSqlParam> &params);

} // namespace qor::busi
