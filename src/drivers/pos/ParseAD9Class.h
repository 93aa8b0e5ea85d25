// The driver of the ADS point-of-sale systems (types AD9 and AD6, the AD6
// records carrying one more character in front). The terminal's inquiries
// (08) and charges (09) become PostInquiry and PostRequest with the whole
// record in PostNum; the PMS's PostList and PostAnswer, which return it,
// become the 46-character reply. The driver keeps nothing between records.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseAD9Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseAD9Class(QObject *parent = nullptr);
    ~ParseAD9Class() override;

    // An amount field of seven digits and a sign at the position (from 1):
    // the digits without leading zeros, signed; "0" for none.
    static QString GetAmountField(const QString &record, qint32 position);

    // The AD6 terminal sends one more character in front of every record.
    QString SampleRecord(const QString &action) const override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void charge(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendReply(const QString &request, const QString &code, const QString &text, qint32 &piResult);

    bool m_ad6 = false;
};

} // namespace qor
