// The driver of the Yale vending machines that sell to guests on their room
// account. The machine asks whether a guest code may buy; the driver asks
// the PMS for the guest and answers the machine from the guest list,
// honouring the guest's no-post flag when configured. A sale is posted on
// the room the PMS gave for that guest code, asking the PMS first when the
// code is not the one last answered.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseYAVClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseYAVClass(QObject *parent = nullptr);
    ~ParseYAVClass() override;

    // The guest code and room of the last answered inquiry.
    const QString &inquiryGuestCode() const { return m_inqGuestCode; }
    const QString &inquiryRoomNum() const { return m_inqRoomNum; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void clearInquiry();
    void sendInquiry(const QString &record, const QString &machine, const QString &guestCode);
    void postSale(const QString &sale, const QString &machine, bool known);
    void sendPostList(qint32 &piResult);
    void sendPostAnswer(qint32 &piResult);

    QString m_inqGuestCode;
    QString m_inqRoomNum;
    QString m_inqGuestNum;
    QString m_inqPathId;
};

} // namespace qor
