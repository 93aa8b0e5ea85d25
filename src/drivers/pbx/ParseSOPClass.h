// The driver of the SOP and EAI telephone switches. Every command to the
// switch carries a four-digit sequence number and is repeated until the
// switch acknowledges it, at most six times; the switch's own records (call
// charges and units, minibar and room status, voicemail, wake-up) are
// acknowledged with ACK and an alternating digit. At link start the driver
// sends the synchronisation record "99" every command time-out until the
// switch acknowledges one.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseSOPClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSOPClass(QObject *parent = nullptr);
    ~ParseSOPClass() override;

    // The digit sent after the next acknowledgement, and the next command's
    // sequence number (for tests and the monitor).
    qint32 ackToggle() const { return m_ackToggle; }
    qint32 seqNum() const { return m_seqNum; }
    bool syncPending() const { return m_syncPending; }

protected:
    // "EAI": the EAI switch, which writes its charges in a record of its
    // own (its charge sample is the table's "PostSimple?EAI" row).
    bool schemaCondition(const QString &name) const override;
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    // An attribute of the action being sent, from its action record.
    QString value(const QString &name) const;
    QString guestName() const;
    QString head(const QString &code) const;
    void SendCommand(QString record, qint32 &piResult);
    void SendAck();
    void ResyncOnTimeout();
    void StopSync();
    void RaiseLinkAlive();
    bool repeated(const QString &record);
    void receiveCharge(const QString &record, const QString &code);
    void receiveRecord31(const QString &record, const QString &room);
    void receiveWakeup(const QString &record);
    void receiveOther(const QString &record);

    std::optional<ActionRecord> m_action;
    // The timer is a control of the object's window, which may go first.
    QPointer<TimerControl> m_sendTimeout;
    bool m_eaiMode = false;
    QString m_usePliField = QStringLiteral("1");
    qint32 m_commandTimeout = 20;
    qint32 m_resyncMs = 20000; // the synchronisation retry period
    bool m_useRecord31 = true;
    QString m_minibarMode = QStringLiteral("0");
    QString m_chargeRecordFormat = QStringLiteral("0");
    QString m_postRoutePosition = QStringLiteral("0");
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_seqNum = 9999;
    QString m_pendingCmd;
    bool m_waitAck = true;
    bool m_acked = false;
    bool m_naked = false;
    bool m_syncPending = true;
    qint32 m_ackToggle = 0;
    QString m_lastRecvSeq;
};

} // namespace qor
