// The driver of the IPX voicemail system: check-ins, guest-data changes and
// check-outs become its CIN, COUT and RMOV records (every field followed by
// FS); its message-waiting reports and database-swap requests come back as
// room equipment and resynchronisation requests.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseIPXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseIPXClass(QObject *parent = nullptr);
    ~ParseIPXClass() override;

    void SendCinRecord(const ActionRecord &guest, qint32 &piResult);
    void SendCoutRecord(const QString &room, qint32 &piResult);
    void SendRmovRecord(const QString &oldRoom, const QString &newRoom, qint32 &piResult);

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
};

} // namespace qor
