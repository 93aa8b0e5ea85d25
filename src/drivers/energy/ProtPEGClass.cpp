// The PEG framing: its settings of the block framing, the empty record
// answered and never handed up, and its count of transmissions.
#include "drivers/energy/ProtPEGClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
BlockFramingSettings pegSettings()
{
    return {.className = QStringLiteral("ProtPEGClass"), .optionNode = QStringLiteral("LLC_PEG"),
            .endChar = QChar(Ctl::CR), .loneAnswers = true, .answerIntoDeliverWord = true, .maxDepth = 30,
            .readCharMs = 2000};
}
} // namespace

ProtPEGClass::ProtPEGClass(QObject *parent) : BlockFramingClass(pegSettings(), parent) {}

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
