// The driver of a hotel locking system (type HLS) or a casino parking system
// (HLS_CAP) of "|"-separated tagged text records on a serial line: guest
// check-ins, data changes and check-outs go to the system, key requests to
// one of its key encoders (HLS only), and its key answers and room states
// come back. A request for a busy encoder waits its turn in the key-encoder
// pool; a record the framing could not deliver is kept and sent again at
// the next link start.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseHLSClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseHLSClass(QObject *parent = nullptr);
    ~ParseHLSClass() override;


    // The 16 characters of a card's track: path, room and guest number.
    static QString BuildTrack2(const QString &pathId, const QString &roomNum, const QString &guestNum);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;
    bool schemaCondition(const QString &name) const override;

private:
    QString guestRecord(const QString &action) const;
    QString keyRecord() const;

    bool m_parking = false;
    QString m_coTime = QStringLiteral("12");
};

} // namespace qor
