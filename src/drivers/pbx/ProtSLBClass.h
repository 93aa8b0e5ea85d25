// The framing of the SL1 switches behind a Bytec box ("LLC_SLB"): each
// record between STX and ETX carries a two-digit sequence number and a
// two-digit op-code before its data, and its check characters before the
// ETX. Data records (even op-codes) are answered one by one with the next
// odd op-code, a record sent is repeated until it is answered, and the link
// is (re)synchronised with the record "00000" and its answer 01.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtSLBClass : public BlockFramingClass
{
    Q_OBJECT
public:
    enum SendState : qint32 {
        SlbIdle = 0,
        SlbWaitAnswer = 1,
        SlbResync = 2,
    };

    explicit ProtSLBClass(QObject *parent = nullptr);
    ~ProtSLBClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    SendState sendState() const { return m_sendState; }
    qint32 expectedSeq() const { return m_expectedSeq; }

private:
    // The body of Send behind its guard.
    bool transmit(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);
    void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource) override;
    void readDataRecord(qint32 seq, qint32 opCode, const QString &body);
    // The answer to a record: its sequence number, op-code + 1, "0" or "1".
    void sendAnswer(qint32 seq, qint32 opCode, bool positive);
    void sendResync(qint32 piResult);
    // Lets events run until the pending record is answered or the answer
    // time-out has passed.
    void waitForAnswer();
    // The resynchronisation is repeated while the link waits for it.
    void PollTick() override;

    bool m_reInitOnExpEnq = false;
    qint16 m_sendRetries = 5;
    SendState m_sendState = SlbResync;
    qint32 m_pendingOpCode = 0;
    qint32 m_sendSeq = 1;
    qint32 m_expectedSeq = 1;
};

} // namespace qor
