// The DTW framing: its settings of the block framing and the offline warning
// while no good frame arrives.
#include "drivers/pbx/ProtDTWClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
constexpr int OfflineWarningMs = 30000;

BlockFramingSettings dtwSettings()
{
    return {.className = QStringLiteral("ProtDTWClass"), .optionNode = QStringLiteral("LLC_DTW"),
            .startChars = Ctl::str(Ctl::STX), .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::BeforeEnd,
            .maskOverlong = true, .heldDelivery = false, .badCheckDelivered = true, .readCharInMs = true,
            .replyTimeOut = 3, .checkName = QStringLiteral("DTW"), .maxDepth = 30, .pollMs = OfflineWarningMs,
            .pollOnFrame = true};
}
} // namespace

ProtDTWClass::ProtDTWClass(QObject *parent) : BlockFramingClass(dtwSettings(), parent) {}

ProtDTWClass::~ProtDTWClass() = default;

bool ProtDTWClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    EndBlockInit();
    return true;
}

void ProtDTWClass::PollTick()
{
    OnMonDisplay(MonMessLvl4, QStringLiteral("ProtDTWClass/Timer - Offline warning: No data since 30 secs"));
}

bool ProtDTWClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendPlain(Buffer, piResult, psMonBuffer);
}

} // namespace qor
