// The NHC framing: its settings of the block framing and the packet reader
// with its length test.
#include "drivers/messaging/ProtNHCClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
// STX, the two channel characters and the two length bytes.
constexpr qsizetype HeadLength = 5;

BlockFramingSettings nhcSettings()
{
    return {.className = QStringLiteral("ProtNHCClass"), .optionNode = QStringLiteral("LLC_NHC"),
            .startChars = Ctl::str(Ctl::STX), .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::AfterEnd,
            .checkFrom = 1, .lengthWithCheck = false, .loneAnswers = true, .checkName = QStringLiteral("CKS_XOR"),
            .checkLen = 1, .maxDepth = 30};
}
} // namespace

ProtNHCClass::ProtNHCClass(QObject *parent) : BlockFramingClass(nhcSettings(), parent) {}

ProtNHCClass::~ProtNHCClass() = default;

bool ProtNHCClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    m_ignoreCheck = FramingText(m_optionPath, QStringLiteral("NHC_IgnoreChecksum")) == QLatin1String("Y");
    ReadAckTimeOut();
    EndBlockInit();
    return true;
}

bool ProtNHCClass::FrameComplete()
{
    const qsizetype size = m_buffer.size();
    // With the length bytes read, the frame's whole length is known: a
    // frame that has reached it without ending in ETX and its check can
    // never complete, and would swallow the packets behind it.
    const bool headRead = size >= HeadLength;
    const qint64 declared
        = headRead ? 256 * qint64(m_buffer.at(3).unicode() & 0xFF) + qint64(m_buffer.at(4).unicode() & 0xFF) : 0;
    const qsizetype frameLength = HeadLength + qsizetype(declared) + 1 + m_n;
    const bool endsWithEtx = size >= m_n + 1 && m_buffer.at(size - 1 - m_n) == QChar(Ctl::ETX);
    if (!endsWithEtx) {
        if (headRead && size >= frameLength)
            dropMalformed(QStringLiteral("Detected no ETX at the end of the packet's length (")
                          + QString::number(declared) + QStringLiteral("); record dropped."));
        return false;
    }
    const qint64 data = qint64(size) - 1 - 1 - m_n - 4;
    const qint64 length = size > HeadLength ? declared : 0;
    if (data == length)
        return true;
    if (data > length) {
        dropMalformed(QStringLiteral("Detected ETX: record too long (") + QString::number(data) + u'/'
                      + QString::number(length) + QStringLiteral(")."));
    } else {
        // The ETX belongs to the data.
        OnMonDisplay(MonMessLvl4, QStringLiteral("Detected ETX: record too short (") + QString::number(data) + u'/'
                                      + QString::number(length) + QStringLiteral(")."));
    }
    return false;
}

void ProtNHCClass::dropMalformed(const QString &line)
{
    OnMonDisplay(MonErrMsg, line);
    OnMonDisplay(MonRecSendRepeat, m_buffer);
    stopReadChar();
    m_buffer.clear();
    m_inRecord = false;
}

bool ProtNHCClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendAcked(Buffer, piResult, psMonBuffer);
}

} // namespace qor
