// The M18 framing: its settings of the block framing, the idle poll and the
// plain send of records the driver framed.
#include "drivers/pbx/ProtM18Class.h"

#include "core/TimerControl.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {
constexpr int PollMs = 5000;

BlockFramingSettings m18Settings()
{
    return {.className = QStringLiteral("ProtM18Class"), .optionNode = QStringLiteral("LLC_M18"),
            .startChars = Ctl::str(Ctl::STX), .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::AfterEnd,
            .checkFrom = 1, .nakOnBadCheck = false, .answerIntoDeliverWord = true, .readCharInMs = true,
            .replyTimeOut = 3, .checkName = QStringLiteral("CKS_XOR"), .ignoreCheck = true, .pollMs = PollMs,
            .pollOnFrame = true};
}
} // namespace

ProtM18Class::ProtM18Class(QObject *parent) : BlockFramingClass(m18Settings(), parent) {}

ProtM18Class::~ProtM18Class()
{
    StopFramingTimer(m_pollTimer);
}

bool ProtM18Class::Init(ObjPropertyCol &poComm)
{
    m_ignoreCheck = FramingText(LayerProtPath(poComm) + QStringLiteral("/LLC_M18"), QStringLiteral("M18_IgnoreChecksum"))
                    == QLatin1String("Y");
    BeginBlockInit(poComm);
    EndBlockInit();
    return true;
}

void ProtM18Class::PollTick()
{
    BusyScope busy(this);
    const DriverHost *host = DriverHostOf(m_col);
    const qint32 state = host ? host->LinkState() : qint32(LinkCommOff);
    if (state <= LinkCommOff || m_inRecord || m_sendBusy)
        return;
    qint32 zero = 0;
    OnSend(Ctl::str(Ctl::NAK), zero, QString());
}

bool ProtM18Class::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    // The records go down as the driver framed them; the poll keeps off
    // the line meanwhile.
    m_sendBusy = true;
    const bool sent = SendFramed(Buffer, piResult, psMonBuffer, m_readCharMs, m_settings.className,
                                 m_settings.optionNode + u'/', [](const QString &text, bool) { return text; });
    m_sendBusy = false;
    return sent;
}

} // namespace qor
