// The framing of the guest-messaging systems on the NHC type ("LLC_NHC"):
// each packet travels as STX, the packet, ETX and a check over the packet
// and ETX. The packet's own length field (its bytes 3 and 4) says where it
// ends, so an ETX inside the data does not end it. A good packet is answered
// with a bare ACK, one with a wrong check with a bare NAK; a sent packet
// waits for the device's ACK or NAK and goes out again as configured.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtNHCClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtNHCClass(QObject *parent = nullptr);
    ~ProtNHCClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, the packet, ETX and the check of packet and ETX; keepCheck reuses
    // the check of the last packet framed (for the monitor copy).
    QString BuildFrame(const QString &packet, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void dropMalformed(const QString &line);
    void sendCtl(char16_t c);
    void moReadCharTimer_Timer() override;

    QString m_optionPath;
    qint64 m_readCharMs = 500;
    int m_ackTimeOut = 5;
    bool m_ignoreCheck = false;
    QString m_lastCheck;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
};

} // namespace qor
