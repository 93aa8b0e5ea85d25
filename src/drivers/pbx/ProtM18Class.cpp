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
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtM18Class");
    s.optionNode = QStringLiteral("LLC_M18");
    s.startChars = Ctl::str(Ctl::STX);
    s.endChar = QChar(Ctl::ETX);
    s.checkAt = BlockCheckAt::AfterEnd;
    s.checkFrom = 1;
    s.nakOnBadCheck = false;
    s.answerIntoDeliverWord = true;
    s.readCharInMs = true;
    s.replyTimeOut = 3;
    return s;
}
} // namespace

ProtM18Class::ProtM18Class(QObject *parent) : BlockFramingClass(m18Settings(), parent)
{
    m_checkName = QStringLiteral("CKS_XOR");
    m_ignoreCheck = true;
}

ProtM18Class::~ProtM18Class()
{
    StopFramingTimer(m_pollTimer);
}

bool ProtM18Class::Init(ObjPropertyCol &poComm)
{
    m_ignoreCheck = FramingText(LayerProtPath(poComm) + QStringLiteral("/LLC_M18"), QStringLiteral("M18_IgnoreChecksum"))
                    == QLatin1String("Y");
    BeginBlockInit(poComm);
    m_pollTimer = FramingTimer(poComm, QStringLiteral("ProtPoll"), this,
                               m_settings.className + QStringLiteral("/Init/"), [this] { moPollTimer_Timer(); });
    RestartFramingTimer(m_pollTimer, PollMs);
    EndBlockInit();
    return true;
}

void ProtM18Class::FrameAccepted()
{
    RestartFramingTimer(m_pollTimer, PollMs);
}

void ProtM18Class::moPollTimer_Timer()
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
