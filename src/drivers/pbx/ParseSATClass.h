// The driver of the SAT telephone switch. Its records are fixed-width text
// beginning with a two-digit code and, in most, the room in characters 3 to
// 7. Towards the switch it writes check-ins (old or new layout by
// _ProtocolMode), guest data changes and room moves, check-outs, direct-dial
// numbers on and off, class of service, message lamp, wake-up calls and the
// end of a resynchronisation; from it, it raises call charges, minibar
// postings, room status, voicemail state, wake-up orders and results and
// requests to resynchronise, and shows the switch's error status.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSATClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSATClass(QObject *parent = nullptr);
    ~ParseSATClass() override;

    // yymmdd as dd/mm/yy; "31/12/10" for a text of 5 characters or fewer.
    static QString FormatDepartureDate(const QString &date);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    bool newProtocol() const { return m_protocolMode > 0; }
    QString field(const QString &name, qint32 width) const;
    QString guestName() const;
    QString guestCodes() const;
    QString departure() const;
    double numberAttr(const QString &name) const;
    void SendEquipmentRecord(bool on, const QString &room, const QString &number, qint32 &piResult);
    void sendEquipment(const QString &prefix, const QString &room, qint32 &piResult,
                       const std::function<std::optional<bool>(qint32 status)> &onFor);

    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);

    QString recordDate(const QString &date);
    QString recordTime(const QString &time);

    qint16 m_protocolMode = 0;
};

} // namespace qor
