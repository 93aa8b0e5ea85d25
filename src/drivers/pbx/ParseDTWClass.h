// The driver of the OpenCom switch (type DTW), over the DTW framing. Towards
// the switch it writes short fixed-position records: class of service (60),
// the DID line (61), the guest's name and language (41, in GDX mode), the
// DID assignment (67), the message lamp (80) and wake-up orders (70 as
// master, 712/710 as slave). From the switch it raises call charges, room
// status, minibar postings, voice-mail state and wake-up answers, and
// answers the switch's charge, room-status and minibar records itself
// through the send road. Its items are read as each record needs them.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseDTWClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseDTWClass(QObject *parent = nullptr);
    ~ParseDTWClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    struct Equipment
    {
        qint32 status = -1;
        QString number;
    };

    bool IsGdxMode() const;
    // The first entry whose status is of the kind: "A" assigned (1, 2, 3),
    // "U" unassigned (0, 3).
    static Equipment FindEquipment(const ActionRecord &guest, const QString &mode);
    void SendGuestRec(const QString &room, const QString &language, const QString &name, const QString &suffix,
                      bool withSuffix, qint32 &piResult);
    void SendGuestData(const ActionRecord &guest, const QString &suffix, qint32 &piResult);
    void SendGuestClear(const QString &room, bool withSuffix, qint32 &piResult);
    void SendRoomRec(const QString &type, const QString &room, const QString &value, qint32 &piResult);
    void SendDidRec(const QString &second, const QString &first, const QString &flag, qint32 &piResult);

    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);

    // The answer of the switch's record: its first seven characters and the
    // mark; a record whose action cannot be built is rejected first.
    void raiseAnswered(const QString &record, const ActionRecord &action);
    void receiveCharge(const QString &record);
    void receiveMinibar(const QString &record);
    void receiveWakeupAnswer(const QString &record);
};

} // namespace qor
