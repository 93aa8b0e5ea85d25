// The driver of the POSitouch point-of-sale system. The terminal's
// inquiries (01) and postings (02, with 5 or 17 subtotals) become
// PostInquiry and PostRequest with the record type and terminal in PostNum;
// the PMS's PostList and PostAnswer, which return it, become the guest list,
// a refusal or the posting answer for that terminal. The link description
// asks the PMS for its room payment methods and configuration flags.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QStringList>

namespace qor {

class ParsePITClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParsePITClass(QObject *parent = nullptr);
    ~ParsePITClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    QString creditLimitOverride(const QString &payment) const;

    QString m_roomPaymethod;
    QStringList m_roomPayList{QString()};
    bool m_roomPayKnown = false;
    bool m_formattedNames = true;
    qint32 m_requestType = 4;
};

} // namespace qor
