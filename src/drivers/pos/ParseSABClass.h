// The driver of the Sable 100NT point-of-sale system. Its inquiries (A, B)
// and postings (F, G) carry a sequence indicator; a record that repeats the
// last indicator is dropped. The others become PostInquiry and PostRequest,
// and the PMS's PostList and PostAnswer become the guest answer (C, D) with
// credit limits, the refusal (E) or the posting answer (O).
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSABClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSABClass(QObject *parent = nullptr);
    ~ParseSABClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    QString creditLimitField(const ActionRecord &item);

    bool m_sendCreditLimit = true;
    qint32 m_requestType = 4;
    QChar m_lastSequence = u' ';
};

} // namespace qor
