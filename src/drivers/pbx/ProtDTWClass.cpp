// The DTW framing: its settings of the block framing and the offline warning
// while no good frame arrives.
#include "drivers/pbx/ProtDTWClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
constexpr int OfflineWarningMs = 30000;

BlockFramingSettings dtwSettings()
{
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtDTWClass");
    s.optionNode = QStringLiteral("LLC_DTW");
    s.startChars = Ctl::str(Ctl::STX);
    s.endChar = QChar(Ctl::ETX);
    s.checkAt = BlockCheckAt::BeforeEnd;
    s.maskOverlong = true;
    s.heldDelivery = false;
    s.badCheckDelivered = true;
    s.readCharInMs = true;
    s.replyTimeOut = 3;
    return s;
}
} // namespace

ProtDTWClass::ProtDTWClass(QObject *parent) : BlockFramingClass(dtwSettings(), parent)
{
    m_checkName = QStringLiteral("DTW");
    m_maxDepth = 30;
}

ProtDTWClass::~ProtDTWClass() = default;

bool ProtDTWClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this,
                               m_settings.className + QStringLiteral("/Init/"), [this] { moPollTimer_Timer(); });
    RestartFramingTimer(m_pollTimer, OfflineWarningMs);
    EndBlockInit();
    return true;
}

void ProtDTWClass::FrameAccepted()
{
    RestartFramingTimer(m_pollTimer, OfflineWarningMs);
}

void ProtDTWClass::moPollTimer_Timer()
{
    OnMonDisplay(MonMessLvl4, QStringLiteral("ProtDTWClass/Timer - Offline warning: No data since 30 secs"));
}

bool ProtDTWClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendPlain(Buffer, piResult, psMonBuffer);
}

} // namespace qor
