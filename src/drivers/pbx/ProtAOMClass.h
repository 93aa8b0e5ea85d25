// The AOM framing ("LLC_AOM") of the Alcatel OmniPCX Office switch: a
// record is STX, the text, its check and ETX, answered ACK or NAK and sent
// again on NAK or silence, four times at most; the switch's ENQ is answered
// ACK. A record whose text begins with "$" is never acknowledged either way
// (received, it keeps its last characters, as it carries no check); one
// that begins with "@" is taken whatever its check.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtAOMClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtAOMClass(QObject *parent = nullptr);
    ~ProtAOMClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, data, the check over the data and ETX; keepCheck reuses the check
    // last computed (the monitor copy of a record).
    QString BuildFrame(const QString &data, bool keepCheck);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void sendCtl(char16_t c, qint32 &word);
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 500;
    int m_replyTimeOut = 25;
    bool m_ignoreChecksum = false;
    QString m_checkField;
    qint32 m_deliverWord = 0;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
};

} // namespace qor
