// The PEG framing: its settings of the block framing, the empty record
// answered and never handed up, and its count of transmissions.
#include "drivers/energy/ProtPEGClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
BlockFramingSettings pegSettings()
{
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtPEGClass");
    s.optionNode = QStringLiteral("LLC_PEG");
    s.endChar = QChar(Ctl::CR);
    s.loneAnswers = true;
    s.answerIntoDeliverWord = true;
    return s;
}
} // namespace

ProtPEGClass::ProtPEGClass(QObject *parent) : BlockFramingClass(pegSettings(), parent)
{
    m_maxDepth = 30;
    m_readCharMs = 2000;
}

ProtPEGClass::~ProtPEGClass() = default;

bool ProtPEGClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    // The records carry no check, whatever the framing node names.
    m_n = 0;
    ReadAckTimeOut();
    EndBlockInit();
    return true;
}

QString ProtPEGClass::FrameRecord(const QString &record)
{
    return record + QChar(Ctl::CR);
}

void ProtPEGClass::TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource)
{
    if (parts.data.isEmpty()) {
        // A lone CR carries nothing; handed up it would read as the end
        // of a hand-up. It is answered so that the device goes on.
        DropNoise(frame, QStringLiteral("empty record"));
        Answer(Ctl::ACK);
        return;
    }
    BlockFramingClass::TakeFrame(frame, parts, ownSource);
}

qint64 ProtPEGClass::SendAttempts()
{
    return qMax<qint64>(FramingWhole(m_optionPath, QStringLiteral("LLC_SendRetries")), 1);
}

void ProtPEGClass::SendEmpty()
{
    m_ackReceived = true;
}

bool ProtPEGClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendAcked(Buffer, piResult, psMonBuffer);
}

} // namespace qor
