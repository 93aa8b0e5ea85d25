// The M1G framing ("LLC_M1G") of the M1G switches: every record goes in a
// frame of SOH, a three-digit sequence number, STX, the text and ETX; every
// data frame is answered with the acknowledgement frame of its number (text
// "93"), and every frame sent is repeated until its acknowledgement comes or
// the retries are spent. No check field, no polling.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtM1GClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtM1GClass(QObject *parent = nullptr);
    ~ProtM1GClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // SOH, the sequence number in three digits, STX, the text and ETX.
    static QString Frame(qint32 sequence, const QString &text);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void moReadCharTimer_Timer() override;
    void resetReceive();

    QString m_ownPath;
    qint32 m_readCharMs = 500;
    qint16 m_ackTimeOut = 10;
    qint32 m_sendSeq = -1;
    bool m_acked = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
