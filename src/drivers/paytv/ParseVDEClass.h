// The driver of the VDE pay-TV head ends. Records are fields each followed
// by a carriage return, the keyword first. The head end learns which rooms
// are occupied (CHECKIN with the guest's name, first name, title, language
// and number) and which are vacated ("CHECKOUT?"); its pay-TV and pay-bar
// charges are posted, and its bill requests ("ROOMBILL?") are answered with
// the four folio totals of the guest's bill (ROOMBILL). An action the
// framing could not deliver is kept and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseVDEClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseVDEClass(QObject *parent = nullptr);
    ~ParseVDEClass() override;

    qint32 payTvCharge() const { return m_payTvCharge; }
    double billViewMultiply() const { return m_billViewMultiply; }

    // Item index of a record (0 the keyword); empty beyond its last item.
    static QString GetRecItem(const QString &record, qint32 index);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendCheckin(const ActionRecord &guest, qint32 &piResult);
    void sendCheckout(const QString &room, qint32 &piResult);
    void sendRoomBill(const QString &room, const qint64 (&totals)[4], qint32 &piResult);
    void sendZeroBill(const QString &room, qint32 &piResult);
    void sendPostList(qint32 &piResult);
    void sendBill(qint32 &piResult);
    QString formatBillAmount(qint64 total) const;
    static QString RoomField(const QString &room);
    // A room of the head end without its leading zeros ("0" stays "0").
    static QString RoomNumber(const QString &field);
    static QString Record(const QStringList &fields);

    qint32 m_payTvCharge = 100;
    double m_billViewMultiply = 1.0;
};

} // namespace qor
