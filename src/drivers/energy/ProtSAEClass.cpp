// The SAE framing: its settings of the block framing, the retries read once
// at the start and the record of a failed send cleared once one goes out.
#include "drivers/energy/ProtSAEClass.h"

#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"

namespace qor {

namespace {
// The collection item of a record whose send failed in another framing.
const QString kLastRecItem = QStringLiteral("ProtOff_LastRec");

BlockFramingSettings saeSettings()
{
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtSAEClass");
    s.optionNode = QStringLiteral("LLC_SAE");
    s.startChars = QStringLiteral("EV");
    s.startInData = true;
    // Every frame is this long, its check character included.
    s.fixedLength = 6;
    s.checkAt = BlockCheckAt::AfterEnd;
    s.checkFrom = 1;
    s.loneAnswers = true;
    s.shutDownFirst = true;
    return s;
}
} // namespace

ProtSAEClass::ProtSAEClass(QObject *parent) : BlockFramingClass(saeSettings(), parent)
{
    m_checkName = QStringLiteral("LRC");
    m_maxDepth = 30;
    m_ackTimeOut = 3;
}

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
