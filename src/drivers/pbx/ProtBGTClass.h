// The transparent framing ("LLC_BGT") of the switches whose terminal port
// speaks a dialogue of prompts and command lines (A24, S25): no frame, no
// check, no acknowledgement, no repeat. Every block the transport hands up
// goes to the driver as one record, exactly as it came; every record the
// driver hands down goes to the transport unchanged. The driver looks for
// the prompts in the text it collects.
#pragma once

#include "layers/ProtMainClass.h"

namespace qor {

class ProtBGTClass : public ProtMainClass
{
    Q_OBJECT
public:
    explicit ProtBGTClass(QObject *parent = nullptr);
    ~ProtBGTClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return 10; }
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    void ReadRec(const QString &record);

    ObjPropertyCol *m_col = nullptr;
    qint64 m_maxDepth = 30;
    qint64 m_depth = 0;
    qint32 m_deliverWord = 0;
};

} // namespace qor
