// The driver of the Squirrel point-of-sale systems and their kin (types SQL,
// SQL_MRM and SQL_SIL). The register's room inquiries (A, B) become
// PostInquiry and its postings (F, G, K) PostRequest, with the register's
// own request in PostNum; the PMS's PostList and PostAnswer, which return
// PostNum, become the guest list (C, D), a refusal or a posting answer (O).
// A posting whose length does not fit its type is answered with a format
// error through the send road and never reaches the PMS; a record that
// repeats the previous one is ignored as out of sequence.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSquirrelClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSquirrelClass(QObject *parent = nullptr);
    ~ParseSquirrelClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void inquire(const QString &record);
    void post(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    qint32 requestType() const;

    QString m_requestType = QStringLiteral("1");
    bool m_sendCreditLimit = false;
    bool m_totalFromParts = false;
    qint32 m_taxWidth = 0; // 9 when the postings carry Tax2
    QString m_lastRest;
};

} // namespace qor
