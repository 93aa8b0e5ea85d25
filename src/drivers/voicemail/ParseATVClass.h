// The driver of the voicemail systems on the binary lodging protocol (the
// ATV types): check-ins, guest-data changes, room moves, check-outs,
// message lamps and the start and end of a resynchronisation become short
// packed-digit records with a running sequence digit; a status enquiry
// every ten seconds keeps the link, which is reported alive only when the
// system answers; swap requests, message-waiting reports and the system's
// link end come back to the PMS side. Records the driver sends on its own
// go through the controller's send queue.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>

namespace qor {

class Timer;

class ParseATVClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseATVClass(QObject *parent = nullptr);
    ~ParseATVClass() override;

    // The six room digits, least significant pair first ("?" fills).
    static QString EncodeRoom(const QString &room);
    // The room of digits 5 to 10 of a record's digit string.
    static QString DecodeRoom(const QString &digits);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString nextSeqDigit();
    // Shows the composition and returns it packed.
    QString buildRecord(const QString &composition);
    QString standardRecord(const QString &code, const QString &tmpl);
    void sendStandard(const QString &code, const QString &tmpl, qint32 &piResult);
    void queueStandard(const QString &code, const QString &tmpl);
    void sendOutByQueue(const QString &record);
    void sendCheckin(const ActionRecord &guest, const QString &code, qint32 &piResult);
    void sendCheckout(const QString &room, qint32 &piResult);
    void requestDataResync();
    void moSendTimer_Timer();

    qint32 m_swapOptions = 0;
    qint32 m_seqCounter = 2;
    bool m_awaitFirstStatus = true;
    std::unique_ptr<Timer> m_sendTimer;
};

} // namespace qor
