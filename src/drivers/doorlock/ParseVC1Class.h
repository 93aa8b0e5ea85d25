// The driver of the 1090 and 1080 key encoders on a serial line (types VC1
// and VC8): a short fixed-position command per key request, naming its
// encoder by one character, and the encoder's one-line answer naming it the
// same way. A request for a busy encoder waits its turn in the key-encoder
// pool.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/KeyEncoderPool.h"

namespace qor {

class ParseVC1Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseVC1Class(QObject *parent = nullptr);
    ~ParseVC1Class() override;

    const KeyEncoderPool &pool() const { return m_pool; }
    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    // The encoder character of the request in m_xmlOut.
    QString encoder() const;
    QString command() const;
    bool sendWaiting(const KeyEncoderPool::Request &request);
    void answer(const QString &status, const QString &text);

    KeyEncoderPool m_pool;
    int m_sendDepth = 0;
    bool m_vc8 = false;
};

} // namespace qor
