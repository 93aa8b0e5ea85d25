// The driver of the NEC switches that speak the NEC hotel record protocol
// (types N24, N74 and N2I) and of the CPS voicemail system that speaks a
// variant of it. Every record begins with a two-character function code,
// two length digits and a detail character. Towards the switch it writes
// check-in, data change and check-out in the short or long form of the
// model, direct-dial assignments, restriction and do-not-disturb, message
// lamp (or the CPS message records), wake-up calls and the bounds of a
// resynchronisation; from it, it raises room status, call charges and
// minibar postings, wake-up orders and results, and resync requests, and
// answers the switch's entries. Answers and the alive record go through
// the object's send queue; at most one alive record waits there at a time,
// and the alive timer runs only while the link does.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseN24Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum Variant24 : qint32 { N24 = 0, CPS = 1, N74 = 2, N2I = 3 };

    explicit ParseN24Class(QObject *parent = nullptr);
    ~ParseN24Class() override;

    Variant24 variant() const { return m_variant; }
    bool aliveTimerRunning() const;
    // The alive record waits in the send queue.
    bool aliveQueued() const { return m_aliveQueued; }

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;
    void linkEnded() override;

private:
    bool shortRecords() const { return m_model == 1 || m_model == 4 || m_model == 5; }
    QString groupField() const;
    QString nameField(const ActionRecord &a, bool shortForm) const;
    QString guestRecord(const ActionRecord &a, const char *shortCode, const char *longCode, bool withLangAndVip) const;
    // Raises the record with the sending mark set.
    void raise(const QString &record, qint32 &piResult);
    void sendEquipmentAssign(const QString &room, const QString &number, qint32 &piResult);
    void sendEquipmentRelease(const QString &room, qint32 &piResult);
    void sendRestriction(const QString &room, const QString &digit, qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void moSendAliveTimer_Timer();

    void receiveCharge(const QString &record);
    void receiveWakeup(const QString &record, QChar detail);
    void receiveRoomStatusEntry(const QString &record, QChar detail);
    void receiveIpCall(const QString &record);
    void receiveTerminalEntry(const QString &record);
    // The minibar amount of the text multiplied, as whole units; nullopt
    // for text that is no number.
    std::optional<QString> minibarAmount(const QString &text) const;

    Variant24 m_variant = N24;
    qint32 m_model = 2;
    QString m_justification = QStringLiteral("R");
    QString m_accessCode = QStringLiteral("3123");
    qint32 m_dataLength = 3;
    float m_multiplier = 1.0f;
    qint32 m_aliveSeconds = 20;
    bool m_sending = false;
    bool m_aliveQueued = false;
    QPointer<TimerControl> m_aliveTimer;
};

} // namespace qor
