// The WSW pay-TV framing ("LLC_WSW"): every record travels as STX, text,
// ETX, check characters over text and ETX, and a carriage return. No
// acknowledgements or repeats; a posting that fails its check is answered
// as not taken, so the system offers it again.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtWSWClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtWSWClass(QObject *parent = nullptr);
    ~ProtWSWClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // STX, text, ETX, the check and CR. The monitor copy (monOnly) carries
    // the check of the record framed just before it.
    QString FrameRecord(const QString &psText, bool pbMonOnly);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec();
    void ResetRecord();
    void moReadCharTimer_Timer() override;

    qint32 m_readCharMs = 500;
    bool m_ignoreCheck = true;
    QString m_checkText;
};

} // namespace qor
