// The SAE framing ("LLC_SAE") of the SAE energy-management types: each
// record travels in a six-character frame (a record type "E" or "V", four
// characters of data, a check character over the data) answered by a
// single ACK or NAK; a frame answered NAK or not at all is sent again.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtSAEClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtSAEClass(QObject *parent = nullptr);
    ~ProtSAEClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The record with its check over all but its first character;
    // keepCheck reuses the last check.
    QString FrameRecord(const QString &record, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void sendCtl(char16_t c);
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 500;
    bool m_ignoreChecksum = false;
    int m_ackTimeOut = 3;
    qint64 m_sendRetries = 3;
    QString m_checkField;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
