// The PEG framing ("LLC_PEG") of the PEG energy-management type: each
// record travels as text ended by CR, answered by a single ACK (or NAK); a
// record answered NAK or not at all is sent again.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtPEGClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtPEGClass(QObject *parent = nullptr);
    ~ProtPEGClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The record with its CR.
    static QString FrameRecord(const QString &record);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void SendAck();
    void moReadCharTimer_Timer() override;

    QString m_optionPath;
    qint64 m_readCharMs = 2000;
    int m_ackTimeOut = 5;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
