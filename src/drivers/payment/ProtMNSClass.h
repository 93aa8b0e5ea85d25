// The MNS framing ("LLC_MNS") of the payment-terminal server and the
// courtesy-card system: each record (an XML message) behind a 24-byte
// header of a three-byte marker 0xF1, the byte 8 and five 32-bit numbers,
// most significant byte first (the length after the first eight bytes, the
// POS interface id, 0, 1 and the record's length). No acknowledgement and no
// block check: a record is complete when its length says so.
#pragma once

#include "layers/ProtBlockClass.h"
#include "monitor/LinkMaskDecision.h"

namespace qor {

class ProtMNSClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtMNSClass(QObject *parent = nullptr);
    ~ProtMNSClass() override;

    static constexpr int HeaderLength = 24;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return 3; }
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The header of a record of that length.
    static QString Header(qsizetype length, qint32 posInterfaceId);
    // A 32-bit number as four characters of the device code page, and back
    // (a first byte of 128 or more reads as 0).
    static QString Number(qint64 value);
    static qint64 ReadNumber(const QString &four);

private:
    void ReadChar(QChar psChar) override;
    void moReadCharTimer_Timer() override;

    qint32 m_recBuffMs = 500;
    qint32 m_posInterfaceId = 23555;
    LinkMaskDecision m_maskDecision;
};

} // namespace qor
