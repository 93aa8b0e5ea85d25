// The framing of the TP2 switches ("LLC_TP2"): plain text lines. A record
// begins with one of a fixed set of characters and ends with LF; one that
// begins with "P" or ">" (the password request and the prompt) also ends
// at ">", so that the driver sees them without a line feed. Records go
// down exactly as the driver built them, once no record is being received.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtTP2Class : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtTP2Class(QObject *parent = nullptr);
    ~ProtTP2Class() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // Whether the character can begin a record of these switches.
    static bool BeginsRecord(QChar c);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void moReadCharTimer_Timer() override;

    double m_readCharSeconds = 0;
};

} // namespace qor
