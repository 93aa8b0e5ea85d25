// The driver of the Telecentre pay-TV systems (versions 1.0 to 1.3), on the
// three-digit records. The version option chooses the tail of the check-in
// record, the form of the equipment record and the mark in the message
// records; refusals of a bill view or of a request are a bare "999".
#pragma once

#include "drivers/paytv/ThreeDigitDriver.h"

namespace qor {

class ParseTC2Class : public ThreeDigitDriver
{
    Q_OBJECT
public:
    explicit ParseTC2Class(QObject *parent = nullptr);
    ~ParseTC2Class() override;

protected:
    QString checkinTail(const ActionRecord &guest, bool nameChange) override;
    QString equipmentRecord(const QString &room, const QString &guest, const QString &number) override;
    QString messageMark(const ActionRecord &message) override;
    qint32 maxMessageLength() const override { return 600; }
    QString billTotalTail(qint32 type) const override;
    void refuseBill(const QString &room, const QString &guest, const QString &text, qint32 &piResult) override;
    void refuseRequest(const QString &record) override;
    void receiveResync(const QString &record) override;
    QString chargeArticle(const QString &record) const override;
    bool takesRoomStatus() const override { return true; }

private:
    // The protocol version of the device, read at every use.
    qint32 version() const;

    // The version the check-in record was built for, so that its equipment
    // records take the same form.
    qint32 m_checkinVersion = 3;
};

} // namespace qor
