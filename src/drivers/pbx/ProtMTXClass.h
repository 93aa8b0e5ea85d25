// The framing of the MTX switches ("LLC_MTX"): records are lines, ended by
// LF when received and by CR LF when sent, beginning with a four-character
// sequence field and a two-character code. Every data record is answered at
// once with an acknowledgement record (code "97") that names its sequence
// field; a record sent waits for the switch's acknowledgement or its
// refusal ("98") and is repeated up to the configured number of times.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtMTXClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtMTXClass(QObject *parent = nullptr);
    ~ProtMTXClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // Whether the character can begin a record of these switches.
    static bool BeginsRecord(QChar c);
    // The acknowledgement of a record with that sequence field, at the
    // current date and time, without its CR LF.
    static QString AckRecord(const QString &sequence);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void SendAck(const QString &sequence);
    void moReadCharTimer_Timer() override;

    double m_readCharSeconds = 2;
    double m_ackSeconds = 5;
    qint16 m_sendRetries = 3;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
