// The AOM framing: its settings of the block framing, the records that are
// never answered or never checked, and its fixed number of sendings.
#include "drivers/pbx/ProtAOMClass.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "layers/AckedFraming.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
constexpr int MaxSendings = 4;
// A record of this mark is never acknowledged, either way.
constexpr char16_t Unacknowledged = u'$';
// One of this mark is taken whatever its check.
constexpr char16_t Unchecked = u'@';

// The end is known by the last character alone (the check stands before the
// ETX): a check character that equals ETX ends the record there.
BlockFramingSettings aomSettings()
{
    return {.className = QStringLiteral("ProtAOMClass"), .optionNode = QStringLiteral("LLC_AOM"),
            .startChars = Ctl::str(Ctl::STX), .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::BeforeEnd,
            .loneAnswers = true, .answerEnq = true, .checkName = QStringLiteral("LRC"), .checkLen = 1, .maxDepth = 30,
            .ackTimeOut = 25};
}
} // namespace

ProtAOMClass::ProtAOMClass(QObject *parent) : BlockFramingClass(aomSettings(), parent) {}

ProtAOMClass::~ProtAOMClass() = default;

bool ProtAOMClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    m_ignoreCheck = FramingYes(m_optionPath, QStringLiteral("AOM_IgnoreChecksum"));
    ReadAckTimeOut();
    EndBlockInit();
    return true;
}

void ProtAOMClass::TakeFrame(const QString &frame, const FrameParts &, const QString &ownSource)
{
    const QString inner = frame.mid(1, frame.size() - 2);
    const bool unacknowledged = inner.startsWith(QChar(Unacknowledged));
    const QString received = inner.right(m_n);
    const QString data = unacknowledged ? inner : inner.left(qMax<qsizetype>(0, inner.size() - m_n));
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, data));
    if (!unacknowledged && !data.startsWith(QChar(Unchecked)))
        RefuseMismatchedCheck(CalcChecksum(m_checkName, data, qint16(m_n)), received, m_ignoreCheck, ownSource,
                              [this] { Answer(Ctl::NAK); });
    RefuseDeepHandUp(m_depth, m_maxDepth, m_deliverWord, ownSource);
    DeliverHeld(*this, m_settings.className, data, m_depth, m_deliverWord, [this, unacknowledged] {
        if (!unacknowledged)
            Answer(Ctl::ACK);
    });
}

qint64 ProtAOMClass::SendAttempts()
{
    return MaxSendings;
}

bool ProtAOMClass::Transmit(const QString &frame, const QString &monFrame, qint64 attempts, qint32 &piResult)
{
    // No answer comes to such a record: it goes out once.
    if (frame.size() > 1 && frame.at(1) == QChar(Unacknowledged)) {
        OnSend(frame, piResult, monFrame);
        m_ackReceived = true;
        return false;
    }
    return BlockFramingClass::Transmit(frame, monFrame, attempts, piResult);
}

bool ProtAOMClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendAcked(Buffer, piResult, psMonBuffer);
}

} // namespace qor
