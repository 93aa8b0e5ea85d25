// The HCZ framing ("LLC_HCZ") of the message-lamp systems that poll with
// ENQ. A record goes out only while the last poll is valid, framed as STX,
// data, a two-character check field and CR LF ETX, and is sent again until
// the device answers ACK or the retries are used up. Records of the device
// come in the same frame and are answered ACK, or NAK when their check field
// is wrong.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtHCZClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtHCZClass(QObject *parent = nullptr);
    ~ProtHCZClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // Whether a poll of the device is valid now.
    bool pollValid() const;
    // The frame of the data with the check field given.
    static QString Frame(const QString &data, const QString &check);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &frame);
    void answer(char16_t control);
    void waitForPoll(const QString &record);
    void moReadCharTimer_Timer() override;
    void moENQValidTimer_Timer();

    // Settings.
    qint32 m_readCharMs = 2000;
    double m_ackSeconds = 5;
    qint64 m_enqValidMs = 25000;
    qint64 m_sendRetries = 4;

    // Run-time state.
    bool m_ackSeen = false;
    bool m_nakSeen = false;
    qint32 m_deliverWord = 0;
    QString m_lastCheck;
    QPointer<TimerControl> m_enqValidTimer;
};

} // namespace qor
