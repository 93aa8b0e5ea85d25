// The driver of the pay-TV systems that speak the Prodac record protocol:
// Prodac and InnTv, the Ciscom system (CI2) and the P-Labor systems (PLV...).
// Towards the TV system it sends check-ins with the room's TV and video
// rights, guest-data changes and room moves, check-outs, bill views,
// messages, wake-up orders and the bounds of a resynchronisation; from it,
// it raises room states, charges and minibar consumption, the system's
// requests (remote check-out, bill, messages, resynchronisation) and its
// reports (message deleted, wake-up result), and answers the date-and-time
// request itself. Records are texts with a two-character record type and
// fields at fixed positions.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseProdacClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    // The protocol variants, chosen by the type code.
    enum ProtocolVariant { Prodac = 0, Ciscom = 1, PLabor = 2 };

    explicit ParseProdacClass(QObject *parent = nullptr);
    ~ParseProdacClass() override;

    qint32 variant() const { return m_variant; }
    double billViewMultiply() const { return m_billViewMultiply; }

    // The departure "yymmdd" as "dd.mm.20yy"; "31.12.2099" for none.
    static QString FormatDepDate(const QString &departure);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    QString guestField(const QString &guestNum, const QString &roomNum) const;
    QString roomFromDevice(const QString &record, qint32 position, qint32 length) const;
    QString formatBillAmount(const Variant &amount) const;
    void sendGuestRecord(const QString &type, const ActionRecord &guest, qint32 &piResult);
    bool sendGuestOut(const ActionRecord &guest, qint32 &piResult);
    bool sendBill(const ActionRecord &bill, qint32 &piResult);
    void sendMessageLines(const QString &text, const QString &time, const QString &head, qint32 &piResult);
    void sendMessText(const ActionRecord &messages, qint32 &piResult);
    void sendWakeup(const ActionRecord &wakeup, qint32 &piResult);
    void receiveCharge(const QString &record, const QString &guest);
    QString noMessageAnswer(const QString &record, const QString &guest, const QString &code) const;

    qint32 m_variant = Prodac;
    QString m_guestNumSelector = QStringLiteral("Y");
    bool m_noWakeupResult = false;
    bool m_wakeupSetTime = false;
    bool m_wakeupDateLong = true;
    double m_billViewMultiply = 1;
};

} // namespace qor
