// The SAE framing ("LLC_SAE") of the SAE energy-management types: each
// record travels in a six-character frame (a record type "E" or "V", four
// characters of data, a check character over the data) answered by a
// single ACK or NAK; a frame answered NAK or not at all is sent again.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtSAEClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtSAEClass(QObject *parent = nullptr);
    ~ProtSAEClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The record with its check over all but its first character;
    // keepCheck reuses the last check.
    QString FrameRecord(const QString &record, bool keepCheck);

private:
    qint64 SendAttempts() override;
    void SendEmpty() override;
    void SendDone() override;

    qint64 m_sendRetries = 3;
};

} // namespace qor
