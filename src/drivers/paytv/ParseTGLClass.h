// The driver of the pay-TV systems that speak the Guestlink record protocol
// (Guestlink and the systems on its protocol) and, as ParseGASClass, of the
// Grundig systems, whose protocol differs only in field widths and a few
// records. Every record starts with a record number, a sequence mark, a
// four-letter type and the room. Towards the TV system the driver sends
// check-ins and check-outs, room moves, message lamps and wake-up orders,
// each numbered by the driver, and the answers to the system's requests
// (guest lists, bills, remote check-outs, messages), numbered as the
// request they answer; from it, it raises charges, room states, wake-ups,
// the requests themselves and resynchronisation, and acknowledges what it
// takes.
#pragma once

#include "drivers/paytv/PayTvRecordCodec.h"

namespace qor {

class ParseTGLClass : public PayTvRecordCodec
{
    Q_OBJECT
public:
    explicit ParseTGLClass(QObject *parent = nullptr);
    ~ParseTGLClass() override;

    bool Init(ObjPropertyCol &poComm) override;

    qint32 messMaxBlocks() const { return m_messMaxBlocks; }

protected:
    // The Grundig variant.
    ParseTGLClass(bool grundig, QObject *parent);

    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    void sendDeviceRec(const QString &body, const QString &recNum, const QString &seqMark, qint32 &piResult);
    void sendOwnRec(const QString &body, qint32 &piResult) { sendDeviceRec(body, nextSeqNum(), QString(), piResult); }

    void sendGuestIn(const ActionRecord &guest, bool change, qint32 &piResult);
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override;
    void sendMessages(qint32 &piResult) override;
    QString guestNumField(const QString &guestNum) const;
    QString infoBody(const ActionRecord &item, const QString &room) const;

    QString accountNumber(const QString &record, qint32 position) const;
    QString messageNumber(const QString &record, qint32 position) const;

    const bool m_grundig;
    QString m_guestNumPad = QStringLiteral("0");
    QString m_billDisplayUseDc = QStringLiteral("N");
    QString m_sendGuestGroupNum = QStringLiteral("N");
    qint32 m_messMaxBlocks = 5;
    qint32 m_additionalInfoFields = 0;
    qint32 m_accountNumberLength = 6;
    qint32 m_guestNameLength = 20;
    qint32 m_groupNameLength = 5;
    qint32 m_messageNumberLength = 6;
};

} // namespace qor
