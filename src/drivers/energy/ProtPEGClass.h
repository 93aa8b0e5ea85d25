// The PEG framing ("LLC_PEG") of the PEG energy-management type: each
// record travels as text ended by CR, answered by a single ACK (or NAK); a
// record answered NAK or not at all is sent again.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtPEGClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtPEGClass(QObject *parent = nullptr);
    ~ProtPEGClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The record with its CR.
    static QString FrameRecord(const QString &record);

private:
    void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource) override;
    qint64 SendAttempts() override;
    void SendEmpty() override;
};

} // namespace qor
