// The call-record line framing ("LLC_SLVCDR") of the SLV switches: no
// handshake and no check. A record begins with one of its record-type
// characters and ends with a line feed; it is handed up as received, line
// end included. Every outgoing record gets a line feed.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtSLVCDRClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtSLVCDRClass(QObject *parent = nullptr);
    ~ProtSLVCDRClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 500;
};

} // namespace qor
