// The call-record framing ("LLC_SLVCDR") of the SLV switches' charge port:
// lines that begin with a record-type character and end with a line feed,
// handed up whole (line end included), without acknowledgements or checks.
// Characters between lines that begin no record are shown and dropped; a
// record sent is ended with a line feed.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

class ProtSLVCDRClass : public ProtBlockClass
{
    Q_OBJECT
public:
    explicit ProtSLVCDRClass(QObject *parent = nullptr);
    ~ProtSLVCDRClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadChar(QChar psChar) override;
    void ReadRec(const QString &record);
    void moReadCharTimer_Timer() override;

    qint64 m_readCharMs = 500;
};

} // namespace qor
