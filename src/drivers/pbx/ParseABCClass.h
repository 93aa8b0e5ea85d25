// The driver of the ABC telephone switches. Every command record (a code
// and TAB-separated fields) goes inside a login session of its own: CR
// opens it, the record and CR follow, "h0" and CR close it, and the switch
// answers with single characters. A record that no session takes is kept
// in the configuration and the link reported ended; it is offered again
// after the next link start. From the switch come call charges and user
// alarms (minibar postings and room status).
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseABCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum AbcSessionState : qint32 {
        AbcIdle = 0,
        AbcStartAgain = 1,
        AbcOpening = 2,
        AbcWaiting = 3,
        AbcOpen = 4,
        AbcClosing = 5,
        AbcClosed = 6,
        AbcLogout = 7,
        AbcLoginAfterTimeout = 8,
        AbcLoginWait = 9,
    };

    explicit ParseABCClass(QObject *parent = nullptr);
    ~ParseABCClass() override;

    AbcSessionState sessionState() const { return m_state; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString value(const QString &name) const;
    qint16 shortOption(const QString &key) const;
    void waitForIdle();
    QString displayName() const;
    void SendSessionRecord(const QString &psXmlOut, const QString &record, qint32 &piResult);
    void KeepRecordAndEndLink(const QString &psXmlOut, qint32 piResult);
    void ResendKeptParseRec(qint32 &piResult);
    void ReportLinkAlive();
    void moSendTimeout_Timer();
    void sessionEvent(QChar event);
    void receiveCharge(const QString &record);
    void receiveAlarm(const QString &record);
    void setState(AbcSessionState state, const QString &line);
    void startTimer();
    void stopTimer();

    std::optional<ActionRecord> m_action;
    QPointer<TimerControl> m_sendTimeout;
    QString m_messageWaitingText = QStringLiteral("1");
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_commandTimeout = 20;
    qint32 m_chargeMode = 0;
    qint32 m_checkinRecordSelector = 0;
    qint32 m_dndRecordSelector = 0;
    qint32 m_loginAttempts = 0;
    // The record went again after an "e": bounded within one session.
    qint32 m_resends = 0;
    // The switch never answered the record of this session.
    bool m_unanswered = false;
    AbcSessionState m_state = AbcIdle;
};

} // namespace qor
