// The driver of the M9 and M10 key-card encoders on a serial line (types
// NM9 and NM1): one fixed-width key record per key request, its result
// named by the encoder, and the encoder's cancel record for a cancelled or
// unanswered request. Each encoder serves one request at a time; a request
// for a busy encoder waits its turn in the key-encoder pool. A request that
// is not answered in time is cancelled at the encoder, which then stays
// busy until it confirms the cancel or five seconds have passed.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

#include <QHash>

namespace qor {

class ParseNM9Class : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseNM9Class(QObject *parent = nullptr);
    ~ParseNM9Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    enum State { Idle = 0, KeySent = 1, CancelSent = 2 };
    QString requestEncoder() const override;
    QString keyRecord() const;
    int expired(const KeyEncoderPool::Request &request);

    bool m_m10 = false;
    QHash<QString, State> m_state;
};

} // namespace qor
