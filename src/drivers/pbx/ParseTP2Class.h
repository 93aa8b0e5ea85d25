// The driver of the TP2 switches, on one of two ports. On the PMS port
// every check-in, guest-data change, check-out and wake-up order is one
// dialogue with the switch's command interface: login request, password,
// the command, logout, each step waiting for the switch's prompt within a
// bounded time; a command whose login fails is kept in the configuration
// and the link ended, to go again at the next link start. On the charge
// port the switch's lines (calls, codes dialled at a telephone, wake-up
// results) become actions for the PMS.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/PromptDialogue.h"
#include "core/TimerControl.h"

#include <QPointer>
#include <deque>

namespace qor {

class ParseTP2Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum DialogueState : qint32 {
        Idle = 0,
        SendLoginRequest = 1,
        WaitForLoginRequestAnswer = 2,
        SendPassword = 3,
        WaitForPasswordAnswer = 4,
        SendRecord = 5,
        WaitForRecordAnswer = 6,
        SendLogout = 7,
        WaitForLogoutAnswer = 8,
        Closed = 9,
    };

    explicit ParseTP2Class(QObject *parent = nullptr);
    ~ParseTP2Class() override;

    DialogueState sessionState() const { return DialogueState(m_dialogue.step()); }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void closeLinkStart(qint32 &piResult) override;

private:
    struct Waiting
    {
        QString xml;
        QString record;
    };

    bool pmsPort() const { return (m_portSelection & 1) != 0; }
    bool chargePort() const { return (m_portSelection & 2) != 0; }
    qint32 timeoutOption(const QString &key, qint32 fallback);
    void SendCommRecord(const QString &psXmlOut, const QString &roomNum, const QString &cos, const QString &name,
                        qint32 &piResult);
    void SendIt(const QString &psXmlOut, const QString &record, qint32 &piResult);
    void RunDialogue(const QString &psXmlOut, const QString &record, qint32 &piResult);
    void SendNextWaiting();
    // The dialogue of one command with the switch.
    PromptTable dialogueTable(const QString &record);
    void SendKeptRecordAtStart(qint32 &piResult);
    void receiveChargeLine(const QString &line);
    bool stopRequested() const;

    QPointer<TimerControl> m_sendTimeout;
    std::deque<Waiting> m_waiting;
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    QString m_password;
    QString m_checkinCos = QStringLiteral("26");
    QString m_checkoutCos = QStringLiteral("25");
    QString m_minibarCode = QStringLiteral("*85");
    QString m_roomstatusCode = QStringLiteral("*75");
    QString m_wakeupCode = QStringLiteral("*78");
    qint16 m_portSelection = 1;
    qint16 m_minibarLength = 3;
    qint32 m_commandTimeout = 60000;
    qint32 m_aliveTimeout = 10000;
    qint32 m_passwordTimeout = 20000;
    // Login requests of the running dialogue.
    qint32 m_loginPasses = 0;
    PromptDialogue m_dialogue;
};

} // namespace qor
