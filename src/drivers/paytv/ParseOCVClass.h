// The driver of the On Command video systems and the nSTREAMS hospitality
// systems (types OCV and OCV_NSH, which behave alike). Towards the TV system
// it sends check-ins with the pay-TV inhibit flag, check-outs, message lamps
// and wake-up calls, each numbered by the driver, and the answers to the
// system's requests (guest look-ups, bill views, messages, remote
// check-outs) under the request's sequence; from the system it raises the
// requests, charges, room states, wake-ups and resynchronisation.
#pragma once

#include "drivers/paytv/SRecordDriverClass.h"

namespace qor {

class ParseOCVClass : public SRecordDriverClass
{
    Q_OBJECT
public:
    explicit ParseOCVClass(QObject *parent = nullptr);
    ~ParseOCVClass() override;

    // The guest number trimmed and aligned in the width: left when the type
    // asks for "L", else right. The trim flag and code page are not used.
    QString GuestNumAlign(const QString &guestNum, const QString &fill, qint32 width, bool trim = true,
                          qint32 codePage = 0) const;

    bool extendedCheckin() const { return m_extCheckin; }
    bool europeanFeatures() const { return m_euroFeatures; }
    qint32 pageWidth() const { return m_pageWidth; }
    qint32 pageLength() const { return m_pageLength; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override { receiveStandard(record); }

private:
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override
    {
        sendRemoteCheckoutAnswer(false, QStringLiteral("4"), piResult);
    }
    void sendMessages(qint32 &piResult) override;

    QString m_guestNumAlign = QStringLiteral("R");
    bool m_extCheckin = true;
    bool m_euroFeatures = false;
};

} // namespace qor
