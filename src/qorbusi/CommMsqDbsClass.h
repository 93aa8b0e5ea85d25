// The database-table channel of a workstation: every record becomes a row
// of table IACT, which the interface server works off. The table has no
// way back, so a record that waits for an answer is refused here rather
// than left unanswered. The TCP channel writes the same row while its
// connection is down.
#pragma once

#include "qorbusi/BusiLinkServices.h"
#include "qorbusi/CommWsMainClass.h"

namespace qor::busi {

class BusiErrorClass;

class CommMsqDbsClass : public CommWsMainClass
{
public:
    explicit CommMsqDbsClass(BusiLinkServices services) : m_services(std::move(services)) {}

    bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
              SysTrayForm *poSysTray) override;
    bool Connect() override;
    bool Closed(qint32 piCommState) override;
    bool send(const QString &Buffer, bool pbSyncRec) override;
    qint32 State() override;

    // One IACT row for the record, every value bound; true when written.
    static bool InsertIactRow(CommWsDbsClass &dbs, qint32 qorNum, const QString &sourceIp, const QString &record);

private:
    BusiLinkServices m_services;
    CommWsDbsClass *m_dbs = nullptr;
};

} // namespace qor::busi
