// The driver of the TNU switches (Tenodat Unipro): digit records that begin
// with a two-digit type. Towards the switch check-ins, guest data changes
// with the guest's voicemail (optionally with a time period picked by the
// guest's key options), check-outs and the message lamp; from it call
// charges (with the rule for local calls), minibar postings of up to four
// articles, room states, the voicemail state and the request to
// resynchronise. The switch has no link protocol of its own: the driver
// answers the link records, and an action whose record was not delivered is
// parked and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTNUClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTNUClass(QObject *parent = nullptr);
    ~ParseTNUClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    // The voicemail selection of the key options: a period ("T..."), "N" or
    // anything else; fallback when the options have no text.
    QString selection(const QString &keyOptions, const QString &fallback) const;
    void sendCheckin(const ActionRecord &action, qint32 &piResult);
    void sendCheckout(const QString &roomNum, qint32 &piResult);
    void receiveCall(const QString &record, const QString &roomNum);
    void receiveMinibar(const QString &record, const QString &roomNum);

    Variant m_periods;
};

} // namespace qor
