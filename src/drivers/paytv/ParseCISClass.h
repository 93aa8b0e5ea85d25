// The driver of the CIS pay-TV systems (Fora protocol). Check-ins, check-outs
// and room equipment switch a room's TV right on or off with one record of
// nine characters; the system's charge postings come back as PostSimple.
// An action the framing could not deliver is kept and sent again at the
// next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseCISClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCISClass(QObject *parent = nullptr);
    ~ParseCISClass() override;

    // The amount of a posting field in hundredths: "00019.900" gives
    // "0001990"; a field without a decimal point counts as whole units.
    QString GetCharge(const QString &record, qint32 position, qint32 length);

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendTvRight(bool on, const QString &room, qint32 &piResult);
};

} // namespace qor
