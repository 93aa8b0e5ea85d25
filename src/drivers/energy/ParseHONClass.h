// The driver of the simple room-occupancy interfaces (HON and the types of
// its dialects: GRM, TLT, CEM, DCC and the SAE types). One record per event
// tells the device that a room is now occupied or vacant; the dialect,
// chosen from the object's type code, gives the codes and the room field.
// The Honeywell dialect sends one record at a time, thirty seconds apart
// unless the device answers earlier; the GRM devices ask for their data
// again, the DCC and TLT devices answer with a status.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/PacedSendQueue.h"

namespace qor {

class ParseHONClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum DeviceVariant { Honeywell = 0, Sae = 1, Concierge = 2, Groemer = 3, StatusAnswer = 4 };

    explicit ParseHONClass(QObject *parent = nullptr);
    ~ParseHONClass() override;

    qint32 deviceVariant() const { return m_variant; }
    qsizetype recordsWaiting() const { return m_records.waiting(); }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;

private:
    void sendOccupancy(bool checkIn, const QString &room, qint32 &piResult);
    void releaseRecord(const PacedSendQueue::Entry &entry);

    qint32 m_variant = Honeywell;
    PacedSendQueue m_records;
    QString m_currentAction;
};

} // namespace qor
