// The driver of the 1090 and 1080 key encoders on a serial line (types VC1
// and VC8): a short fixed-position command per key request, naming its
// encoder by one character, and the encoder's one-line answer naming it the
// same way. A request for a busy encoder waits its turn in the key-encoder
// pool.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseVC1Class : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseVC1Class(QObject *parent = nullptr);
    ~ParseVC1Class() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    // The encoder character of the request in m_xmlOut.
    QString requestEncoder() const override;
    QString command() const;

    bool m_vc8 = false;
};

} // namespace qor
