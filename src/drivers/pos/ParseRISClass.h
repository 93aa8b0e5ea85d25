// The driver of the RIS 2000 point-of-sale system's hotel link. The
// terminal's inquiries (1) and postings (3) become PostInquiry and
// PostSimple with the request in PostNum; the PMS's PostList becomes a
// record of up to eight guests, each flagged whether it may be charged, and
// a refused inquiry the same record with the refusal text. Postings get no
// answer from this device's protocol.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseRISClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseRISClass(QObject *parent = nullptr);
    ~ParseRISClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &record, const QString &room);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);

    bool m_checkNoPost = true;
    bool m_checkCreditLimit = true;
    bool m_useGuestSelector = false;
};

} // namespace qor
