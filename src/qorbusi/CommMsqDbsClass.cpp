// The workstation's channel through table IACT.
#include "qorbusi/CommMsqDbsClass.h"

#include "core/HostInfo.h"
#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <QDateTime>

namespace qor::busi {

bool CommMsqDbsClass::Init(const QString &, const QString &, ParseBusiClass *poParse, SysTrayForm *)
{
    m_parse = poParse;
    m_lastState = CommOff;
    return true;
}

bool CommMsqDbsClass::Connect()
{
    m_dbs = m_services.dbs;
    // The owner hears Asyn first, without it becoming the last state, so
    // that an open database then reports Sync.
    if (m_parse)
        m_parse->OnChangeCommState(CommAsyn);
    const qint32 state = State();
    return state == CommSync || state == CommAsyn;
}

bool CommMsqDbsClass::Closed(qint32)
{
    return true;
}

qint32 CommMsqDbsClass::State()
{
    if (!m_dbs)
        return CommOff;
    return reportState(m_dbs->State() == 0 ? CommSync : CommOff);
}

bool CommMsqDbsClass::send(const QString &Buffer, bool pbSyncRec)
{
    const QString source = QStringLiteral("CommTcp/Send");
    if (Buffer.isEmpty())
        return false;
    BusiErrorClass *error = m_parse ? m_parse->QorError() : nullptr;
    if (pbSyncRec) {
        // The server answers nothing that comes through the table: a
        // request that waits for its answer would wait for ever.
        if (error)
            error->SetError(Comm_State, source,
                            QStringLiteral("A request that expects an answer cannot go through table IACT"),
                            QStringLiteral("Use a TCP or message-queue connection for this interface"));
        return false;
    }
    const qint32 state = State();
    if (state != CommSync) {
        if (error)
            error->SetError(Comm_State, source, QStringLiteral("Insufficient TcpState:") + CommStateToStr(state));
        return false;
    }
    return InsertIactRow(*m_dbs, m_services.qorNum ? m_services.qorNum() : 0, GetLocalIpAddr(0), Buffer);
}

bool CommMsqDbsClass::InsertIactRow(CommWsDbsClass &dbs, qint32 qorNum, const QString &sourceIp, const QString &record)
{
    Variant id;
    if (!dbs.GetNextId(QStringLiteral("IACT"), id))
        return false;
    // Every value is bound; the time is the workstation's local time in a
    // form both database backends read as a time stamp.
    const QList<BusiSqlParam> params{
        {QStringLiteral("Id"), id, 3},
        {QStringLiteral("QorNum"), Variant(qorNum), 3},
        {QStringLiteral("ActDate"),
         Variant(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), 5},
        {QStringLiteral("SrcIp"), Variant(sourceIp), 5},
        {QStringLiteral("SrcName"), Variant(GetHostName(QString())), 5},
        {QStringLiteral("Param"), Variant(record), 8},
    };
    return dbs.ExecuteBound(QStringLiteral("INSERT INTO IACT ( IACT_ID, IACT_ICFG_ID, IACT_DATE, IACT_SRC_IP, "
                                           "IACT_SRC_NAME, IACT_DATA ) VALUES ( :Id, :QorNum, :ActDate, :SrcIp, "
                                           ":SrcName, :Param )"),
                            params);
}

} // namespace qor::busi
