// The DTW framing ("LLC_DTW") of the DTW and GFX switches: each record
// between STX and ETX with its check characters before the ETX, without
// acknowledgements or repeats. A wrong check is only shown; a poll timer
// warns every 30 seconds while no good record arrives.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtDTWClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtDTWClass(QObject *parent = nullptr);
    ~ProtDTWClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void PollTick() override;
};

} // namespace qor
