// The driver of the M.E.N. video system. Towards the system it sends
// check-ins and guest-data changes, check-outs and a room's TV-right and
// message-lamp changes as short fixed-width records; from it, it raises
// charges, room states and the resynchronisation request, and answers the
// system's date-and-time, bill and remote check-out requests itself (a
// zero balance, a refused check-out) through its send road.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseMENClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseMENClass(QObject *parent = nullptr);
    ~ParseMENClass() override;

    double billViewMultiply() const { return m_billViewMultiply; }
    // The departure "yymmdd" as "dd.mm.yy"; "31.12.10" for none.
    static QString FormatDepDate(const QString &departure);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendGuest(const ActionRecord &guest, bool checkIn, qint32 &piResult);
    void receiveCharge(const QString &record, const QString &type, const QString &room);
    QString getCharge(const QString &record, qint32 position, qint32 length);
    QString formatBalance(const QString &amount) const;

    double m_billViewMultiply = 1;
};

} // namespace qor
