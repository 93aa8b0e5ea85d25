// The driver of the LNG building-management systems. Check-in, check-out
// and the class of service set a room to its normal or reduced mode, one
// command at a time: any record from the building system answers the last
// command and lets the next one go; without an answer the next one goes
// once the reply time-out has passed.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/PacedSendQueue.h"

#include <memory>

namespace qor {

class ParseLNGClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseLNGClass(QObject *parent = nullptr);
    ~ParseLNGClass() override;

    qint32 replyTimeoutMs() const { return m_replyTimeoutMs; }
    qsizetype commandsWaiting() const { return m_commands ? m_commands->waiting() : 0; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkEnded() override;

private:
    void sendModeCommand(bool normal, const QString &room, qint32 &piResult);

    qint32 m_replyTimeoutMs = 5000;
    // Commands waiting for the answer to the last one; none without a
    // reply time-out.
    std::unique_ptr<PacedSendQueue> m_commands;
};

} // namespace qor
