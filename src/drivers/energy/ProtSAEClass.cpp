// The SAE framing: its settings of the block framing, the retries read once
// at the start and the record of a failed send cleared once one goes out.
#include "drivers/energy/ProtSAEClass.h"

#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"

namespace qor {

namespace {
// The collection item of a record whose send failed in another framing.
const QString kLastRecItem = QStringLiteral("ProtOff_LastRec");

// Every frame is six characters long, its check character included.
BlockFramingSettings saeSettings()
{
    return {.className = QStringLiteral("ProtSAEClass"), .optionNode = QStringLiteral("LLC_SAE"),
            .startChars = QStringLiteral("EV"), .startInData = true, .fixedLength = 6,
            .checkAt = BlockCheckAt::AfterEnd, .checkFrom = 1, .loneAnswers = true, .shutDownFirst = true,
            .checkName = QStringLiteral("LRC"), .maxDepth = 30, .ackTimeOut = 3};
}
} // namespace

ProtSAEClass::ProtSAEClass(QObject *parent) : BlockFramingClass(saeSettings(), parent) {}

ProtSAEClass::~ProtSAEClass() = default;

bool ProtSAEClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    m_ignoreCheck = FramingYes(m_optionPath, QStringLiteral("SAE_IgnoreChecksum"));
    ReadAckTimeOut();
    m_sendRetries = FramingWhole(m_optionPath, QStringLiteral("LLC_SendRetries"));
    EndBlockInit();
    return true;
}

QString ProtSAEClass::FrameRecord(const QString &record, bool keepCheck)
{
    return BuildFrame(record, keepCheck);
}

qint64 ProtSAEClass::SendAttempts()
{
    return 1 + qMax<qint64>(m_sendRetries, 0);
}

void ProtSAEClass::SendEmpty()
{
    if (m_col)
        m_col->remove(kLastRecItem);
}

void ProtSAEClass::SendDone()
{
    SendEmpty();
}

bool ProtSAEClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendAcked(Buffer, piResult, psMonBuffer);
}

} // namespace qor
