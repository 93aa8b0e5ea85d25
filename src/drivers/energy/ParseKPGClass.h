// The driver of the KPG building-management systems. Check-in, check-out
// and the class of service switch a room's installations on or off, once
// the building system has enabled switch records; switch records go one at
// a time, ten seconds apart unless the system confirms one earlier. The
// system's inquiries whether a room is let become PostInquiry actions and
// the PMS's answers room-let records.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/PacedSendQueue.h"

namespace qor {

class ParseKPGClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseKPGClass(QObject *parent = nullptr);
    ~ParseKPGClass() override;

    bool sendingEnabled() const { return m_enabled; }
    qsizetype switchesWaiting() const { return m_switches.waiting(); }

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;

private:
    // False when switch records are not enabled (the action is dropped).
    bool sendSwitch(const QString &room, bool on, qint32 &piResult);
    void releaseSwitch(const PacedSendQueue::Entry &entry);

    bool m_enabled = false;
    PacedSendQueue m_switches;
    QString m_currentAction;
};

} // namespace qor
