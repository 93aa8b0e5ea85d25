// The driver of the Ilco key-card encoders on a serial line: a key command
// of FS-ended fields per key request and the encoder's key result as the
// KeyAnswer. Connected directly, one request is on the line at a time;
// behind a gateway every record carries its encoder's two digits and the
// encoders work side by side. A request for a busy encoder waits its turn
// in the key-encoder pool.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseILUClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseILUClass(QObject *parent = nullptr);
    ~ParseILUClass() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    // The pool's name of the encoder of the request in m_xmlOut: its two
    // digits behind a gateway, the one line otherwise.
    QString requestEncoder() const override;
    QString keyRecord() const;

    bool m_gateway = false;
};

} // namespace qor
