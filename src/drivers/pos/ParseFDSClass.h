// The driver of the TEC America FDS 200 point-of-sale system. A terminal's
// inquiry or charge first asks the PMS for the room's guests, which the
// terminal shows; for a charge the cashier then picks the guest, and only
// that selection sends the posting. One transaction of one terminal is held
// at a time, until the PMS's answer or a cancel.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseFDSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseFDSClass(QObject *parent = nullptr);
    ~ParseFDSClass() override;

    // An amount field (positions from 1): its digits without leading zeros,
    // "-" in front for a negative charge; empty for none.
    static QString GetAmount(const QString &record, qint32 position, qint32 length, bool negative);

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &selection);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendDeviceRecord(const QString &type, const QString &text, qint32 &piResult);
    void clearPending();

    bool m_pending = false;
    QString m_terminal;
    QString m_request;
};

} // namespace qor
