// What the Telecentre and Telecenter pay-TV drivers share: fixed-width text
// records that begin with a three-digit message code, the room first and
// the guest second. Towards the system: check-ins, name changes and room
// moves with the room's equipment, check-outs, messages and their
// withdrawal, the link records "001" and "003", the bill view ("301" to
// "303") and the answers to a remote check-out; from it: resynchronisation,
// room status, withdrawn messages, charges and the bill-view and remote
// check-out requests, which wait in the driver's own queue by room and
// guest until the PMS answers. The department codes of the PMS go to the
// system one record every 100 ms through the controller's send road (the
// DC swap). A driver of the family says how its records differ.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "layers/QorQueueClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ThreeDigitDriver : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~ThreeDigitDriver() override;

    // How many bill-view and remote check-out requests may wait for the
    // PMS's answer; a further one is refused.
    static constexpr int MaxWaitingRequests = 1000;
    // The priority of the records the driver answers on its own, and of
    // the department codes.
    static constexpr qint32 AnswerPriority = 4;
    static constexpr qint32 DepartmentPriority = 0;
    static constexpr int DCSwapIntervalMs = 100;
    // The RequestType of the resynchronisation the system asks for.
    static constexpr qint32 ResyncRequestType = 296;

    // The four Y/N flags of the bill types a request's character 20 chooses.
    static QString BillTypeFlags(const QString &request);
    // The requests that wait for the PMS's answer.
    int waitingRequests() const;
    bool dcSwapRunning() const;

    // The check-in ("100") or name-change ("101") record and the equipment
    // records of the guest in the global action record.
    void SendCheckinNameChange(const ActionRecord &actGbl, const QString &psRecType, qint32 &piResult);

protected:
    ThreeDigitDriver(DriverProfile profile, const DriverTable &table, QObject *parent);

    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override { return QStringLiteral("003"); }
    void linkAliveUp(qint32 &piResult) override;

    // ---- What a driver of the family says ----
    // The part of the check-in or name-change record after the video-right
    // flag.
    virtual QString checkinTail(const ActionRecord &guest, bool nameChange) = 0;
    // The equipment record of one entry.
    virtual QString equipmentRecord(const QString &room, const QString &guest, const QString &number) = 0;
    // The character after the time of a "200" and "203" record (may be empty).
    virtual QString messageMark(const ActionRecord &message) = 0;
    // The longest message text a "200" record carries.
    virtual qint32 maxMessageLength() const = 0;
    // The last field of the bill-total record of bill type i.
    virtual QString billTotalTail(qint32 type) const = 0;
    // Refusals: of a remote check-out (long form, request code "102"), of a
    // bill view (with the PMS's text, or why), and of a request that could
    // not go to the PMS (code "300" or "400"), which is queued.
    virtual void refuseCheckout(const QString &room, const QString &guest, const QString &text, qint32 &piResult);
    virtual void refuseBill(const QString &room, const QString &guest, const QString &text, qint32 &piResult) = 0;
    virtual void refuseRequest(const QString &record) = 0;
    // A check-in that counts as a name change.
    virtual bool checkinAsNameChange(const ActionRecord &guest) const
    {
        Q_UNUSED(guest);
        return false;
    }
    // Actions and records of one driver only; false when not its own.
    virtual bool sendOwnAction(const QString &action, qint32 &piResult)
    {
        Q_UNUSED(action);
        Q_UNUSED(piResult);
        return false;
    }
    virtual void receiveResync(const QString &record) = 0;
    // The article of a "520" charge, characters 22 to 25.
    virtual QString chargeArticle(const QString &record) const = 0;
    // Whether the room-status record "510" is taken.
    virtual bool takesRoomStatus() const = 0;

    // ---- Shared helpers ----
    // The "999" record with room, guest, request code and text (62
    // characters).
    static QString ErrorRecord(const QString &room, const QString &guest, const QString &code, const QString &text);
    void sendLinkStartRec(qint32 &piResult);
    // Raises DataResync, for one room or (empty) all.
    void raiseResync(const QString &room);
    void startDCSwap();
    // The request flag of a message record from its RequestType: "Y" for
    // bit 4, "N" for bit 8, else a blank.
    static QString RequestFlag(const ActionRecord &message);
    // A value with a default when it has none.
    static QString ValueOr(const ActionRecord &record, const char *name, const QString &fallback);
    static QString Text(const ActionRecord &record, const char *name);
    static QString Left(const QString &text, qint32 width);
    static QString Right(const QString &text, const QString &fill, qint32 width);

    QString m_optPath;

private:
    void sendGuestIn(const ActionRecord &guest, bool nameChange, qint32 &piResult);
    void sendRoomMove(const ActionRecord &guest, qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendMessage(qint32 &piResult);
    void sendMessageDelete(qint32 &piResult);
    void sendRemoteCheckout(qint32 &piResult);
    void sendBill(qint32 &piResult);
    void sendBillView(const ActionRecord &bill, const QString &request, qint32 &piResult);
    QString formatBillAmount(const QString &amount, qint16 maxLength) const;
    void takePmsConf();
    void dcSwapTick();
    void receiveRequest(const QString &record, const QString &code);
    static QString RequestKey(const QString &room, const QString &guest);

    QorQueueClass m_requests;
    QPointer<TimerControl> m_dcSwapTimer;
    QString m_dcList;
    qint32 m_dcIndex = 0;
};

} // namespace qor
