// The BLK framing ("LLC_BLK"): records between configurable start and stop
// characters with an optional block check and no handshake of its own. A
// received record opens with any character of a start set and closes with
// the stop characters and the check; the read-char time-out may close it
// too. Records go out after an optional initial delay, optionally one
// character at a time with a pause after each.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtBLKClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtBLKClass(QObject *parent = nullptr);
    ~ProtBLKClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    // True when the record was handed to the transport and it could send.
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The characters of a character setting: a selector "0" to "10" or "*"
    // and a comma-separated list of codes. which: 0 send start, 1 send stop,
    // 2 receive start set, 3 receive stop.
    static QString CharactersOf(const QString &value, int which);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &psFrame);
    QString buildFrame(const QString &data, bool monitorOnly);
    bool opensRecord(QChar c) const;
    void moReadCharTimer_Timer() override;

    double m_readCharTimeOut = 0.5;
    int m_checkPos = 0;
    bool m_checkIgnored = false;
    QString m_sendStart, m_sendStop, m_receiveStart, m_receiveStop;
    qint16 m_removeStart = 0;
    qint32 m_initialDelayMs = 0, m_interbyteDelayMs = 0;
    bool m_receiveOnTimeOut = false, m_allowEmpty = false;

    QString m_checkField;
};

} // namespace qor
