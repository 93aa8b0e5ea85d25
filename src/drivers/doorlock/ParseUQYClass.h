// The driver of the Uniqey key terminal on a serial line: one fixed-width
// record of 54 characters per key request, answered (when the terminal is
// set to answer) by a two-digit code. One request is on the line at a time;
// a request that comes while one waits for its answer waits its turn in a
// bounded first-in first-out queue instead of taking its place, for a
// bounded time.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/KeyEncoderPool.h"

namespace qor {

class ParseUQYClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseUQYClass(QObject *parent = nullptr);
    ~ParseUQYClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    QString keyRecord() const;
    bool sendWaiting(const KeyEncoderPool::Request &request);
    void answer(const QString &status, const QString &text);

    KeyEncoderPool m_pool;
    int m_sendDepth = 0;
    bool m_useTrack2 = true;
    bool m_noKeyAnswer = false;
    // Whether a request waits for the terminal's answer, its key coder (as
    // the pool knows it: empty when the request names none) and that
    // request.
    bool m_pending = false;
    QString m_pendingCoder;
    QString m_pendingRequest;
};

} // namespace qor
