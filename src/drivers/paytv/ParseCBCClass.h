// The driver of the CBC pay-TV head end on the pay-TV record family: rooms
// and guests travel in blank-filled fields of 8 and most records carry
// both; answers echo the request's room and guest and refuse with six-digit
// codes; guest-data changes become room moves, TV-rights configurations and
// guest records; bills are sent as transactions and messages in pieces of
// 38 characters; nothing waits for the head end's acknowledgement.
#pragma once

#include "drivers/paytv/PayTvRecordDriver.h"

namespace qor {

class ParseCBCClass : public PayTvRecordDriver
{
    Q_OBJECT
public:
    explicit ParseCBCClass(QObject *parent = nullptr);
    ~ParseCBCClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendOwnRecord(const QString &body, qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override;
    void sendMessages(qint32 &piResult) override;
    QString nameBody(const QString &room, const ActionRecord &guest, const QString &welcome) const;
    QString infoBody(const QString &room, const ActionRecord &item) const;
    QString hcfgBody(const QString &room, const Variant &tvright) const;
    void ReplyErr(const QString &echo, const QString &code, const QString &seqNum, qint32 &piResult);
    void ReplyVer(const QString &echo, const QString &seqNum, qint32 &piResult);
    void queueErr(const QString &echo, const QString &code, const QString &seqNum);
    void queueVer(const QString &echo, const QString &seqNum);
    void raiseOrRefuse(const ActionRecord &action, const QString &echo, const QString &seqNum, const QString &label,
                       bool withCodePage = false);
};

} // namespace qor
