// The configurable character framing "LLC_UNI": records cut out of the
// character stream by a start character (one, a list, any digit or any
// character), a stop character, a fixed length and the length of a check
// field after the stop character, which is counted but never computed or
// tested. It can answer ENQs and records with ACK or configured sequences,
// after a delay, poll the device at an interval, strip the first and last
// character of every record, and puts configured characters around every
// record it sends.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtUNIClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtUNIClass(QObject *parent = nullptr);
    ~ProtUNIClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec();
    bool startsRecord(QChar c) const;
    bool stopHolds() const;
    void answerRecord();
    void answerWith(const QString &answer);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();

    // Settings.
    qint32 m_readCharMs = 500;
    qint64 m_startChar = -1;
    QString m_startList;
    qint64 m_stopChar = -1;
    qint64 m_recordLength = -1;
    QString m_sendStart, m_sendStop;
    QString m_pollSequence;
    qint64 m_pollInterval = 5;
    bool m_polling = false;
    bool m_answerEnq = false, m_answerRecord = false, m_useDefinitions = false;
    QString m_enqAnswer, m_recordAnswer;
    double m_replyTimeOut = 3;
    double m_ackDelay = 0;
    qint64 m_remove = 0;

    // Run-time state.
    qint32 m_deliverWord = 0;
    qint64 m_pollCount = 0;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
