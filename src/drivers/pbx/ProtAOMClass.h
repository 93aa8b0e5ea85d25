// The AOM framing ("LLC_AOM") of the Alcatel OmniPCX Office switch: a
// record is STX, the text, its check and ETX, answered ACK or NAK and sent
// again on NAK or silence, four times at most; the switch's ENQ is answered
// ACK. A record whose text begins with "$" is never acknowledged either way
// (received, it keeps its last characters, as it carries no check); one
// that begins with "@" is taken whatever its check.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtAOMClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtAOMClass(QObject *parent = nullptr);
    ~ProtAOMClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource) override;
    qint64 SendAttempts() override;
    bool Transmit(const QString &frame, const QString &monFrame, qint64 attempts, qint32 &piResult) override;
};

} // namespace qor
