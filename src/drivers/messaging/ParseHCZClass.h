// The driver of the HCZ message-lamp systems. A RoomEquipment with a lamp
// status becomes a five-character command of room and lamp state; the
// device answers each command with a one-character status, and a command
// without an answer is sent once more after the reply time-out. Depending
// on ReInit_On_LnkErr an unanswered command is kept and the link ended, so
// that the command goes out again after the next link start.
#pragma once

#include "drivers/common/CommandReplyCycle.h"
#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseHCZClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    using SendState = CommandReplyCycle::State;

    explicit ParseHCZClass(QObject *parent = nullptr);
    ~ParseHCZClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;
    SendState sendState() const { return m_cycle.state(); }

    // The command of a room and a lamp status.
    static QString Command(const QString &room, const QString &lampStatus);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    void SendIt(const QString &command, qint32 &piResult);

    QPointer<TimerControl> m_sendTimeout;
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_commandTimeout = 25000;
    // The document of the Send in progress, kept when its command goes
    // unanswered.
    QString m_document;
    CommandReplyCycle m_cycle;
};

} // namespace qor
