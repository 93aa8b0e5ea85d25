// The driver of the Squirrel point-of-sale system, version 3. Key inquiries
// (A, B), name inquiries (M) and postings (F, G, K) become PostInquiry and
// PostRequest; PostNum carries the reply letter, the sequence character and
// the inquiry key, from which the PMS's PostList and PostAnswer are answered.
// A record that repeats the last sequence character is ignored; a posting of
// the wrong length is answered through the send road.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSQ3Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSQ3Class(QObject *parent = nullptr);
    ~ParseSQ3Class() override;

    // An amount field as the PMS gets it: digits without leading zeros, "0"
    // for none.
    static QString GetAmountText(const QString &field);

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void inquire(const QString &record, QChar type);
    void post(const QString &record, QChar type);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    QString creditLimit(const ActionRecord &item);

    qint32 m_requestType = 4;
    bool m_sendCreditLimit = true;
    bool m_totalFromParts = false;
    bool m_enhanced = false;
    QString m_lastSequence;
};

} // namespace qor
