// The driver of the Alcatel OmniPCX Office switch (type AOM) on the AOM
// framing. Towards the switch it writes fixed check-in, modification and
// check-out records (name, language, class of service, message lamp,
// do-not-disturb and wake-up time in their columns); from it, it raises
// call charges, room status and wake-up reports. The link is watched by a
// poll: "@FFFF" and "$FFFF" after a link start and "$FFFF" every 30 seconds
// through the send queue, one at a time; a record of the switch that
// begins with "@" or "$" brings the link up.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseAOMClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseAOMClass(QObject *parent = nullptr);
    ~ParseAOMClass() override;

    // Five digits of minutes (three) and seconds (two) as hhnnss; seconds
    // are not carried; "000000" for text that is none.
    static QString ConvertAOMDuration(const QString &psTime);
    // The digits of a unit count before its decimal point; "0" for none.
    static QString GetUnitDigits(const QString &text);
    // A charge as digits with the configured implied decimals.
    QString GetAmountDigits(const QString &text) const;
    bool pollTimerRunning() const;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    // Raises the record with the poll timer held meanwhile.
    void raise(const QString &record, qint32 &piResult);
    QString cosCode(const QString &value) const;
    QString guestRecord(const ActionRecord &a, QChar code) const;
    QString roomRecord(const QString &roomNum) const;
    void waitSwapDelay();
    void movePoll(qint64 ms);
    void moSendTimer_Timer();
    void receiveCharge(const QString &record, const QString &room);
    void receiveWakeup(const QString &record, const QString &room);

    QString m_linkErrorHandling = QStringLiteral("Y");
    bool m_useCharge = false;
    qint32 m_decimalPlaces = 2;
    QString m_incomingCalls = QStringLiteral("0");
    QString m_cosBar = QStringLiteral("00"), m_cosUnbar = QStringLiteral("04"), m_cosLocal = QStringLiteral("04"),
            m_cosNational = QStringLiteral("04");
    QString m_dndEnable = QStringLiteral("2");
    bool m_replyWakeupResult = false;
    qint32 m_swapDelay = 0;
    qint64 m_nextPollMs = 0;
    bool m_pollQueued = false;
    QPointer<TimerControl> m_sendTimer;
};

} // namespace qor
