// The driver of the MOV pay-TV head end on the pay-TV record family in its
// fixed-width form: every record starts with its type, rooms and guest
// numbers are zero-filled fields of 6 and 7, answers carry a six-digit
// code and the room and guest of the request, and nothing is numbered or
// waits for an acknowledgement. Its answers (folio, guest list, room
// status, bill, remote check-out, messages) have layouts of their own.
#pragma once

#include "drivers/paytv/PayTvRecordDriver.h"

namespace qor {

class ParseMOVClass : public PayTvRecordDriver
{
    Q_OBJECT
public:
    explicit ParseMOVClass(QObject *parent = nullptr);
    ~ParseMOVClass() override;

    // The first 17 characters of a record, blank-filled.
    static QString MovRecordHead(const QString &record) { return RecordHead(record, 17); }

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override { return QStringLiteral("STRT"); }

private:
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override;
    void sendMessages(qint32 &piResult) override;
    QString guestListBody(const QString &type, const QString &line, const QString &room, const ActionRecord &item) const;
    void sendErr(const QString &echo, const QString &type, const QString &code, qint32 &piResult);
    void queueErr(const QString &echo, const QString &type, const QString &code);
    void queueVer(const QString &room, const QString &type, const QString &code);
    void refuse(const QString &echo, const QString &type, const QString &code, const QString &description);
    void raiseOrRefuse(const ActionRecord &action, const QString &echo, const QString &type);
};

} // namespace qor
