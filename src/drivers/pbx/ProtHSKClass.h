// The character-handshake framing of the HC3 switches ("LLC_HSK"). Every
// character is handshaked: the switch polls with ESC and is answered ESC
// while nothing waits; a record to the switch goes after the next poll one
// character at a time, each once the switch echoed the one before, then CR,
// answered CR or ACK. The switch announces a record of its own with SYN
// (answered DC1) or STX (echoed); every character of it is echoed, and at
// CR it is answered ACK, at ETX the ETX is echoed, once it is handed up.
// ESC aborts a record either way.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtHSKClass : public ProtBlockClass
{
    Q_OBJECT
public:
    enum HskState : qint32 {
        HskIdle = 0,
        HskSendPending = 1,
        HskSendChar = 2,
        HskReceiving = 3,
        HskWaitEndAnswer = 4,
        HskSendDone = 5,
        HskWaitEcho = 6,
    };

    explicit ProtHSKClass(QObject *parent = nullptr);
    ~ProtHSKClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    HskState state() const { return m_state; }
    qint32 sendRetries() const { return m_sendRetries; }

private:
    void ReadChar(QChar psChar) override;
    void readInRecord(QChar c);
    void ReadRec();
    void answer(QChar c, const QString &monitorText = QString());
    // Lets events run until a character came or the echo time passed.
    void waitForCharacter();
    void moReadCharTimer_Timer() override;
    QString shownChar(QChar c) const;

    HskState m_state = HskIdle;
    bool m_charReceived = false;
    QChar m_lastSent;
    qint32 m_sendPos = 1;
    qint32 m_retryCount = 0;
    qint32 m_sendRetries = 5;
    qint32 m_recBuffTimeOutMs = 500;
};

} // namespace qor
