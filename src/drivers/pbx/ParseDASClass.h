// The driver of the DAS16K switch (type DAS), over the DAS framing. Towards
// the switch, check-in and a class of service other than 0 become record
// "13", the last guest's check-out and class of service 0 record "16".
// From the switch, call records become telephone postings, room-status
// records room status or minibar postings; which record identifiers count
// as which is an item of the site.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseDASClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseDASClass(QObject *parent = nullptr);
    ~ParseDASClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendRoomRecord(const QString &id, const QString &room, qint32 &piResult);
    void receiveCharge(const QString &record, const QString &room);
    void receiveRoomStatus(const QString &record, const QString &room);

    bool m_extendedIds = true;
    qint32 m_statusFormat = 0;
};

} // namespace qor
