// The M18 framing ("LLC_M18") of the M18 switches: each record from the
// switch comes as STX, text, ETX and its check character, is checked,
// handed up and acknowledged with ACK; records to the switch go down
// unchanged. While the line is idle the switch is polled with NAK every
// five seconds.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtM18Class : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtM18Class(QObject *parent = nullptr);
    ~ProtM18Class() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void PollTick() override;
};

} // namespace qor
