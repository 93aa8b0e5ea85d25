// The driver of the Telecenter pay-TV systems of the TCP/IP version, on the
// three-digit records. Its check-in record carries five DefRef values, the
// translated VIP code and language; its message records carry a request
// flag; it tells the system of every link end ("004") and of the night
// audit's end ("001"), and every refusal is a full "999" record with the
// room, the guest, the request code and a text.
#pragma once

#include "drivers/paytv/ThreeDigitDriver.h"

namespace qor {

class ParseTC3Class : public ThreeDigitDriver
{
    Q_OBJECT
public:
    explicit ParseTC3Class(QObject *parent = nullptr);
    ~ParseTC3Class() override;

protected:
    QString checkinTail(const ActionRecord &guest, bool nameChange) override;
    QString equipmentRecord(const QString &room, const QString &guest, const QString &number) override;
    QString messageMark(const ActionRecord &message) override { return RequestFlag(message); }
    qint32 maxMessageLength() const override { return 999; }
    QString billTotalTail(qint32 type) const override;
    void refuseBill(const QString &room, const QString &guest, const QString &text, qint32 &piResult) override;
    void refuseRequest(const QString &record) override;
    bool checkinAsNameChange(const ActionRecord &guest) const override;
    bool sendOwnAction(const QString &action, qint32 &piResult) override;
    void linkEndRecord(qint32 &piResult) override;
    void receiveResync(const QString &record) override;
    QString chargeArticle(const QString &record) const override;
    bool takesRoomStatus() const override { return false; }
};

} // namespace qor
