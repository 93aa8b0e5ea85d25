// The driver of the Bosch Telecom ACOM switches (type TNA) on the ACOM
// framing. Towards the switch it writes the line record of check-in,
// check-out and class of service and the do-not-disturb record; from it,
// it raises call charges in the layout of the configured charge format and
// room status. The port mode lets a link only send or only receive.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTNAClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTNAClass(QObject *parent = nullptr);
    ~ParseTNAClass() override;

    // The fields of a charge record: a position below 1 marks one the
    // format lacks.
    struct ChargeLayout
    {
        qint32 length = 37;
        qint32 roomPos = 6, roomLen = 5, digitsPos = 11, digitsLen = 16, meterPos = 30, meterLen = 4,
               durationPos = 34, durationLen = 4;
        qint32 date[3] = {0, 0, 0}; // yy, mm, dd
        qint32 time[3] = {0, 0, 0}; // hh, nn, ss
    };
    const ChargeLayout &chargeLayout() const { return m_layout; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void SetChargeLayout();
    // Whether the charge format has room-status records beside the charges.
    bool readsRoomStatus() const { return m_chargeFormat > 2 && m_chargeFormat != 6; }
    QString lineRecord(const char *function, const QString &roomNum, bool on) const;
    void receiveCharge(const QString &record);

    qint32 m_portMode = 0;
    qint32 m_sendLength = 9;
    qint32 m_chargeFormat = 0;
    ChargeLayout m_layout;
};

} // namespace qor
