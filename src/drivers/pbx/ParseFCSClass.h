// The driver of the FCS switch interface. Short text records with a
// two-digit function code go both ways: towards the switch guest and room
// records, direct-dial numbers, wake-up and audit records, and the answers
// to the switch's inquiries (guest data, message state, bills, text
// messages, remote check-out); from it, room status, voicemail state,
// postings and call charges, resynchronisation, guest, bill and message
// requests. The code of an inquiry travels in its PostNum and chooses the
// answer record.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseFCSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseFCSClass(QObject *parent = nullptr);
    ~ParseFCSClass() override;

    // The trimmed field without leading zeros; "0" when nothing is left.
    static QString GetCharge(const QString &record, qint32 position, qint32 length);
    // A PMS amount multiplied for the bill view, in hundredths.
    QString BillAmountDigits(const QString &amount) const;
    const QString &lastBillRequest() const { return m_lastBillRequest; }

protected:
    void initOptions() override;
    void readSendOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override { return QStringLiteral("31"); }
    void linkEnded() override;

private:
    static QString text(const ActionRecord &record, const char *name);
    QString guestName(const ActionRecord &record) const;
    bool enhanced() const { return m_formatSelector == 1; }
    void send(const QString &record, qint32 &piResult) { OnSend(record, piResult); }
    void sendOccupancy(const ActionRecord &a, char kind, qint32 &piResult);
    void sendRoomMove(const ActionRecord &a, qint32 &piResult);
    void sendDids(const ActionRecord &a, const QString &prefix, const QString &room, qint32 &piResult,
                  const std::function<QString(qint32 status)> &recordFor);
    void sendRoomEquipment(const ActionRecord &a, qint32 &piResult);
    void sendPostList(const ActionRecord &a, qint32 &piResult);
    void sendPostAnswer(const ActionRecord &a);
    void sendMessage(const QString &room, const QString &guest, const QString &name, const QString &date,
                     const QString &time, const QString &id, const QString &message, qint32 &piResult);
    void sendBill(const ActionRecord &a, qint32 &piResult);
    void negative(const QString &room, const char *reason, qint32 &piResult);
    void raiseInquiry(const QString &postNum, const QString &information, qint32 requestType);

    std::optional<ActionRecord> m_action;
    QString m_lastBillRequest;
    double m_billViewMultiplier = 1.0;
    qint32 m_portSelection = 0;
    qint32 m_messageMode = 1;
    qint32 m_formatSelector = 0;
    qint32 m_didLength = 8;
};

} // namespace qor
