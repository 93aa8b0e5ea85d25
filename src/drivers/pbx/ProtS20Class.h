// The S20 framing ("LLC_S20") of the S20 and A52 switches: records are
// lines ended by a carriage return, without check characters,
// acknowledgements or repeats. Characters that cannot begin a record are
// dropped; the driver gets each line with its carriage return.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtS20Class : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtS20Class(QObject *parent = nullptr);
    ~ProtS20Class() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // Whether the character can begin a record of these switches.
    static bool BeginsRecord(QChar c);

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void ResetRecord();
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 500;
};

} // namespace qor
