// The driver of the pay-TV head ends of the GSV types (GSV and PPV) on the
// pay-TV record family: register numbers of 6 or (Maginet) 10 characters,
// check-ins without pay TV as extended check-ins, guest lists as extended
// guest records on request, a clear record before each message text, bill
// credits marked "CR", check-ins of a database swap only on request, and no
// wait for the head end's acknowledgement.
#pragma once

#include "drivers/paytv/PayTvRecordDriver.h"

namespace qor {

class ParseGSVClass : public PayTvRecordDriver
{
    Q_OBJECT
public:
    explicit ParseGSVClass(QObject *parent = nullptr);
    ~ParseGSVClass() override;

    qint32 registerWidth() const { return m_form.guestWidth; }
    bool extendedCheckin() const { return m_extendedCheckin; }

protected:
    void initMemberOptions() override;
    QString checkInBody(const ActionRecord &guest, bool change) override;
    qint32 resyncOnInit() override;
    QString nameRecordType() const override;
    QString nameRecordTail() const override;
    void receiveMessageDelete(const QString &record, const QString &seqNum) override;
    QString dispLabel() const override { return QStringLiteral("Rec(DISP)"); }

private:
    bool m_extendedCheckin = false;
    qint32 m_maginet = 0;
};

} // namespace qor
