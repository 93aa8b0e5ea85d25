// The driver of the access-control key encoders on one serial line: fixed-
// width records for a new or duplicate key, a key data change and a key
// delete, each naming its encoder by one character; the device's answer
// names the encoder the same way and answers the request outstanding there.
// A request for a busy encoder waits its turn in the key-encoder pool.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseFNTClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseFNTClass(QObject *parent = nullptr);
    ~ParseFNTClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The encoder character of the KeyCoder in m_xmlOut.
    QString requestEncoder() const override;
    QString keyRecord(bool change) const;

    qint32 m_duplicateKeys = 0;
};

} // namespace qor
