// The N2I framing ("LLC_N2I") of the NEC switches linked over IP: every
// record goes out in a numbered data frame ("10", three digits, STX, "1!L",
// record, ETX) and, with answers on, is repeated until the switch answers
// it positively ("3....0"); the switch's data frames ("2", any, three
// digits, STX, three characters, record, ETX) are handed up and confirmed
// "40" + number + "0". While the line is idle a poll "50" + number goes
// out at a fixed interval. Data frames and polls share one counter, 0-199.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtN2IClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtN2IClass(QObject *parent = nullptr);
    ~ProtN2IClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The data frame of a record under the given sequence number.
    static QString BuildFrame(const QString &record, qint32 seqNum);
    // The next sequence number (0 to 199, then 0 again).
    qint32 NextSeqNum();

    static constexpr qint64 MaxTimerMs = 65535;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void SendAck(const QString &seqNum);
    void ClearRecBuffer();
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();

    qint32 m_readCharMs = 500;
    int m_replyTimeOut = 3;
    bool m_ackHandling = true;
    qint32 m_seq = 0;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_status = 0;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
