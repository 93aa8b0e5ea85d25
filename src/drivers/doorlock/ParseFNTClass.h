// The driver of the access-control key encoders on one serial line: fixed-
// width records for a new or duplicate key, a key data change and a key
// delete, each naming its encoder by one character; the device's answer
// names the encoder the same way and answers the request outstanding there.
// A request for a busy encoder waits its turn in the key-encoder pool.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/KeyEncoderPool.h"

namespace qor {

class ParseFNTClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseFNTClass(QObject *parent = nullptr);
    ~ParseFNTClass() override;

    const KeyEncoderPool &pool() const { return m_pool; }
    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The encoder character of the KeyCoder in m_xmlOut.
    QString encoder() const;
    QString keyRecord(bool change) const;
    void take(const QString &action, qint32 &piResult);
    bool sendWaiting(const KeyEncoderPool::Request &request);
    void answer(const QString &action, const QString &status);

    KeyEncoderPool m_pool;
    int m_sendDepth = 0;
    qint32 m_duplicateKeys = 0;
};

} // namespace qor
