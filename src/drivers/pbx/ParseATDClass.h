// The driver of the ATD and ATD_PCP telephone switches. Records are digit
// texts packed two digits to a byte (hexadecimal in transparent mode, "0"
// as the nibble A in normal mode), a guest name following as plain text.
// Towards the switch it writes check-ins and room moves, name changes,
// check-outs, class of service and message lamp, database swaps and its
// link-maintenance records; from the switch it takes room status (which
// it acknowledges) and the link-maintenance records that bring the link up
// or end it. Its own commands go through the object's send queue, and an
// alive record goes every ten seconds.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseATDClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseATDClass(QObject *parent = nullptr);
    ~ParseATDClass() override;

    // The room digits of the switch's records: for 4 digits d3 d4 d1 d2, for
    // 6 digits d5 d6 d3 d4 "?" d2 (the first digit dropped).
    static QString PutRoomDigits(const QString &room, qint32 length);
    // The room number back from a digit text at the position (from 1).
    static QString GetRoomDigits(const QString &digits, qint32 position, qint32 length);

    bool aliveTimerRunning() const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString value(const QString &name) const;
    QString NextSeqDigit();
    QString nameField() const;
    // Shows the digit text (and name) and sends it packed.
    void sendDigits(const QString &digits, const QString &name, qint32 &piResult);
    void SendLinkRecord(const QString &code, qint32 &piResult);
    void SendOutByQueue(const QString &command, qint32 priority);
    void moSendTimer_Timer();
    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void receiveRoomStatus(const QString &digits, const QString &code);

    std::optional<ActionRecord> m_action;
    QPointer<TimerControl> m_sendTimer;
    QString m_coveragePath = QStringLiteral("0000");
    QString m_allowDbSwap = QStringLiteral("N");
    bool m_transparentMode = false;
    bool m_sendSwapOnOff = false;
    bool m_checkoutBeforeNameChange = false;
    qint32 m_seqNum = 0;
};

} // namespace qor
