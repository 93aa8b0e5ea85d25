// The printer-port framing ("LLC_PRN"): what a device prints line by line
// is cut into records of a configured number of lines (or a fixed length),
// optionally only from a first line that holds a sync text, and handed up
// with every line end turned into CR. It can poll the device with DC1 at an
// interval; records passed down to it are not transmitted.
#pragma once

#include "layers/ProtBlockClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ProtPRNClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtPRNClass(QObject *parent = nullptr);
    ~ProtPRNClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return 0; }
    void Received(const QString &psBuffer) override;
    // Hands nothing on: the device only prints.
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The line-end characters of a list of decimal codes separated by ";":
    // LF alone unless an item names another; items that are no number or
    // 256 or more are passed over, a negative one ends the list with an
    // error.
    void SetLineEndCharacter(const QString &value);
    const QString &lineEnds() const { return m_lineEnds; }
    bool polling() const;

private:
    void ReadChar(QChar psChar) override;
    bool recordComplete();
    void ReadRec(const QString &buffer);
    void moReadCharTimer_Timer() override;
    void moPollTimer_Timer();

    qint32 m_readCharMs = 500;
    qint64 m_lineCount = 1;
    QString m_lineEnds = QStringLiteral("\n");
    QString m_sync;
    qint64 m_recordLength = -1;
    qint64 m_pollMs = 5000;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
